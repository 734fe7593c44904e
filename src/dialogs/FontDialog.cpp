#include "dialogs/FontDialog.h"

#include "dialogs/DialogHelpers.h"
#include "dialogs/FontDialogControls.h"
#include "dialogs/Help.h"
#include "platform/Scoped.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/window.h"
#include "resources/ResourceIds.h"
#include "settings/PlatformFacts.h"

namespace {

constexpr INT_PTR kNoSoftKeys = -10;
constexpr DWORD kFullScreen = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;

// The one Select Font dialog there is: its request, and the preview's font with the record it
// was made from. The preview's font is the dialog's own, deleted when replaced or released.
struct FontDialogState {
  CHOOSEFONTW* request = nullptr;
  bool filled = false;  // the controls hold the request's font; changes rebuild the preview
  LOGFONTW shown{};
  ScopedFont preview;
};
FontDialogState fontDialog;

void RebuildPreview(HWND dialog) {
  fontDialog.shown = FontOfControls(dialog);
  HFONT font = CreateFontIndirectW(&fontDialog.shown);
  SendDlgItemMessageW(dialog, IDC_FONT_PREVIEW, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  fontDialog.preview.Reset(font);
}

// The preview goes back to the dialog's font before its own is deleted.
void ReleasePreview(HWND dialog) {
  if (fontDialog.preview.Get() == nullptr) return;
  SendDlgItemMessageW(dialog, IDC_FONT_PREVIEW, WM_SETFONT, static_cast<WPARAM>(SendMessageW(dialog, WM_GETFONT, 0, 0)),
                      FALSE);
  fontDialog.preview.Reset(nullptr);
}

void Initialise(HWND dialog, CHOOSEFONTW* request) {
  fontDialog.request = request;
  fontDialog.filled = false;
  if (!InitSoftKeyDialog(dialog, request->hInstance, IDR_FONT_BAR, kFullScreen, TRUE)) {
    EndDialog(dialog, kNoSoftKeys);
    return;
  }
  DetectPlatform();
  if (!IsPocketPC) StretchDialogControls(dialog, nullptr);
  FillFontControls(dialog, *request);
  // The preview shows the font of the filled controls, so that Done without a change returns it.
  fontDialog.filled = true;
  RebuildPreview(dialog);
}

void End(HWND dialog, INT_PTR result) {
  if (result == IDOK) *fontDialog.request->lpLogFont = fontDialog.shown;
  ReleasePreview(dialog);
  EndDialog(dialog, result);
}

// The preview reaches the bottom edge and overhangs both sides by its left offset.
void FitPreview(HWND dialog) {
  HWND preview = GetDlgItem(dialog, IDC_FONT_PREVIEW);
  RECT client{}, rect{};
  if (preview == nullptr || !GetClientRect(dialog, &client) || !GetWindowRect(preview, &rect)) return;
  POINT topLeft{rect.left, rect.top};
  ScreenToClient(dialog, &topLeft);
  MoveWindow(preview, topLeft.x, topLeft.y, client.right - 2 * topLeft.x, client.bottom - topLeft.y, TRUE);
}

}  // namespace

BOOL ShowFontDialog(CHOOSEFONTW* request) {
  DetectPlatform();
  const UINT id = IsPocketPC ? IDD_FONT_POCKETPC : IsHighDpi ? IDD_FONT_HIGHDPI : IDD_FONT;
  // A null module stands for the viewer's own, which holds the templates and the bar.
  return DialogBoxParamW(request->hInstance, MAKEINTRESOURCEW(id), request->hwndOwner, &FontDialogProc,
                         reinterpret_cast<LPARAM>(request)) == IDOK;
}

INT_PTR FontDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      Initialise(dialog, reinterpret_cast<CHOOSEFONTW*>(lParam));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        End(dialog, LOWORD(wParam));
      } else if (fontDialog.filled) {
        RebuildPreview(dialog);
      }
      return TRUE;
    case WM_SIZE:
      FitPreview(dialog);
      return TRUE;
    case WM_HELP:
      ShowHelp(dialog, IDS_HELP_FONT);
      return TRUE;
    case WM_HOTKEY:
      return PassBackToFocus(message, wParam, lParam);
    case WM_DESTROY:
      // However the dialog ends, its preview font goes with it.
      fontDialog.filled = false;
      fontDialog.preview.Reset(nullptr);
      return FALSE;
    default:
      return FALSE;
  }
}
