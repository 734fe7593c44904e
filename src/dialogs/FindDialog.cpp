/*
 * Runs the modal Find dialog with a soft-key bar: it fills the search text, direction list and
 * match-case box from a FINDREPLACEW and writes the user's choices back into it on OK.
 * ShowFindDialog passes the request as the dialog parameter, and Initialise stores it in
 * findRequest, which the later WM_COMMAND handling reads. The dialog paints its background and
 * static controls in the button face colour and re-centres when the input panel changes.
 */
#include "dialogs/FindDialog.h"

#include <array>
#include <cstdint>

#include "dialogs/DialogHelpers.h"
#include "dialogs/Help.h"
#include "platform/colors.h"
#include "platform/gdi.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "resources/ResourceIds.h"

namespace {

constexpr INT_PTR kNoSoftKeys = -10;
// The WM_SETTINGCHANGE code that the helpers header names as the input panel changing.
constexpr UINT kSipChanged = 224;
constexpr std::array<const WCHAR*, 3> kDirections{u"Down", u"Up", u"From Beginning"};
// The flags that the Direction list decides; Find replaces only these and match case, keeping
// every other flag.
constexpr DWORD kDirectionBits = FR_DOWN | FR_FROMBEGINNING;

// The request of the one Find dialog there is.
FINDREPLACEW* findRequest = nullptr;

// The Win32 convention of a system colour index plus one used in place of a brush handle.
HBRUSH FaceBrush() { return reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1)); }

// The Direction entry the list opens at.
WPARAM DirectionEntry(DWORD flags) {
  // Entries are 0 Down, 1 Up and 2 From Beginning. Without FR_SHOWDIRECTION, or with FR_DOWN, the
  // list opens at Down; e.g. FR_SHOWDIRECTION | FR_FROMBEGINNING opens at 2.
  if ((flags & FR_SHOWDIRECTION) == 0 || (flags & FR_DOWN) != 0) return 0;
  return (flags & FR_FROMBEGINNING) != 0 ? 2 : 1;
}

void Initialise(HWND dialog, FINDREPLACEW* request) {
  findRequest = request;
  if (!InitSoftKeyDialog(dialog, request->hInstance, IDR_FIND_BAR, SHIDIF_DONEBUTTON, TRUE)) {
    EndDialog(dialog, kNoSoftKeys);
    return;
  }
  if (request->lpstrFindWhat != nullptr && request->lpstrFindWhat[0] != u'\0') {
    SetDlgItemTextW(dialog, IDC_FIND_WHAT, request->lpstrFindWhat);
  }
  for (const WCHAR* direction : kDirections) {
    SendDlgItemMessageW(dialog, IDC_FIND_DIRECTION, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(direction));
  }
  SendDlgItemMessageW(dialog, IDC_FIND_DIRECTION, LB_SETCURSEL, DirectionEntry(request->Flags), 0);
  CheckDlgButton(dialog, IDC_FIND_MATCH_CASE, (request->Flags & FR_MATCHCASE) ? BST_CHECKED : BST_UNCHECKED);
  CenterInWorkArea(dialog);
}

DWORD DirectionBits(LRESULT entry, DWORD flags) {
  switch (entry) {
    case 0:
      return FR_DOWN;
    case 1:
      return 0;
    case 2:
      return FR_FROMBEGINNING;
    default:
      // No selection (LB_ERR) keeps the caller's direction bits.
      return flags & kDirectionBits;
  }
}

// Hands the text, direction and match case back; the request stays as it was when the text does
// not fit the caller's buffer.
INT_PTR Find(HWND dialog, FINDREPLACEW& request) {
  const int length = GetWindowTextLengthW(GetDlgItem(dialog, IDC_FIND_WHAT));
  // The length is measured before copying, so text that would not fit with its terminator leaves
  // the request untouched; e.g. a 64-unit buffer takes at most 63 characters.
  if (request.lpstrFindWhat == nullptr || length >= request.wFindWhatLen) return kFindTextTooLong;
  GetDlgItemTextW(dialog, IDC_FIND_WHAT, request.lpstrFindWhat, request.wFindWhatLen);
  request.lpstrFindWhat[length] = u'\0';
  const LRESULT entry = SendDlgItemMessageW(dialog, IDC_FIND_DIRECTION, LB_GETCURSEL, 0, 0);
  DWORD flags = (request.Flags & ~kDirectionBits) | DirectionBits(entry, request.Flags);
  if (IsDlgButtonChecked(dialog, IDC_FIND_MATCH_CASE) == BST_CHECKED) {
    flags |= FR_MATCHCASE;
  } else {
    flags &= ~FR_MATCHCASE;
  }
  request.Flags = flags;
  return IDOK;
}

// Answers a handled message with `result`.
INT_PTR Answer(HWND dialog, LONG_PTR result) {
  // A dialog procedure returns a message's own result through DWL_MSGRESULT; WM_ERASEBKGND gets 1,
  // meaning the background was erased.
  SetWindowLongPtrW(dialog, DWL_MSGRESULT, result);
  return TRUE;
}

}  // namespace

// TRUE only when the dialog ended with IDOK, which Find returns only after it has written the
// request; any other result gives FALSE.
BOOL ShowFindDialog(FINDREPLACEW* request) {
  // A null module stands for the viewer's own, which holds the template and the bar.
  return DialogBoxParamW(request->hInstance, MAKEINTRESOURCEW(IDD_FIND), request->hwndOwner, &FindDialogProc,
                         reinterpret_cast<LPARAM>(request)) == IDOK;
}

INT_PTR FindDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      Initialise(dialog, reinterpret_cast<FINDREPLACEW*>(lParam));
      // TRUE lets the dialog give the focus to its default control.
      return TRUE;
    case WM_COMMAND:
      // The dialog ends with Find's result, so text that is too long ends it without IDOK.
      if (LOWORD(wParam) == IDOK) {
        EndDialog(dialog, Find(dialog, *findRequest));
      } else if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
      }
      return TRUE;
    case WM_HELP:
      ShowHelp(dialog, IDS_HELP_FIND);
      return TRUE;
    case WM_SETTINGCHANGE:
      if (wParam != kSipChanged) return FALSE;
      CenterInWorkArea(dialog);
      return TRUE;
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(dialog, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, FaceBrush());
      return Answer(dialog, 1);
    }
    case WM_CTLCOLORSTATIC:
      // Static controls get the face colour behind their text and the face brush for the rest.
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<INT_PTR>(FaceBrush());
    case WM_HOTKEY:
      return PassBackToFocus(message, wParam, lParam);
    default:
      return FALSE;
  }
}
