// Dialogs built from templates (platform/resource.h), run modally on the one queue.
//
// Event handling: the dialog procedure sees every message of the dialog first and returns TRUE
// when it handled the message, FALSE to leave it to the default handling. A handled
// WM_INITDIALOG or WM_CTLCOLORSTATIC answers with the procedure's return value (a brush for the
// colour message); any other handled message answers with the DWL_MSGRESULT value. Controls
// report to the dialog with WM_COMMAND and WM_NOTIFY (controls.h).
// - WM_INITDIALOG comes once the controls exist, with wParam the first visible, enabled
//   WS_TABSTOP control and lParam the caller's parameter; returning TRUE gives that control the
//   focus, FALSE leaves the focus where the procedure put it.
// - When the dialog manager gives a control the focus (that first control, or Up and Down), a
//   control whose WM_GETDLGCODE answer has DLGC_HASSETSEL (an edit) gets EM_SETSEL (0, -1): its
//   whole text is selected, so that typing replaces it. SetFocus by the procedure selects nothing.
// - Default handling: WM_ERASEBKGND fills the dialog white; WM_CLOSE sends WM_COMMAND IDCANCEL;
//   keys that the focused control leaves (controls.h): Up and Down move the focus between the
//   visible, enabled WS_TABSTOP controls in z-order, wrapping around, and the action key
//   (VK_RETURN) sends WM_COMMAND IDOK.
// - The dialog ends with EndDialog, which hides it at once; DialogBoxParamW destroys it when its
//   loop returns and gives the focus back to the window that had it. A WM_QUIT met while the
//   dialog runs ends the loop too (the quit request stays for the outer loop) and the call returns
//   -1, as when the template cannot be found or a control cannot be made.
//
// Dialog units: the template's font (its face, "System" for the system sans-serif, at its point
// size on the profile's pixels per inch) gives the base units: baseX the average width of the
// letters A-Z and a-z, baseY the font's height; x pixels = MulDiv(x, baseX, 4) and
// y pixels = MulDiv(y, baseY, 8). The dialog takes its template's size at the top-left corner of
// the visible desktop, offset by the template's position; SHInitDialog makes it full-screen.
#pragma once

#include "platform/controls.h"
#include "platform/resource.h"
#include "platform/window.h"

using INT_PTR = std::intptr_t;
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

inline constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) {
  return static_cast<WPARAM>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}

// Asks a control what it wants of the dialog manager; the answer's bits: DLGC_HASSETSEL, the
// control takes EM_SETSEL when the dialog gives it the focus.
inline constexpr UINT WM_GETDLGCODE = 0x0087;
inline constexpr LRESULT DLGC_HASSETSEL = 0x0008;

// The class of dialog windows.
inline constexpr std::u16string_view DialogClassName = u"Dialog";

// `templateName` is MAKEINTRESOURCEW of the template's id in the module's resources.
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const DialogTemplate* dialogTemplate, HWND owner, DLGPROC proc,
                                LPARAM param);
// FALSE for a window that is not a running dialog.
BOOL EndDialog(HWND dialog, INT_PTR result);

// Dialog units of the dialog's font to pixels.
BOOL MapDialogRect(HWND dialog, RECT* rect);
// The next (or previous) visible, enabled WS_TABSTOP control after `control`, wrapping around;
// with a null control the first (or last).
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);

HWND GetDlgItem(HWND dialog, int id);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int maxCount);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// The number the control's text starts with (spaces, then an optional minus sign with `isSigned`,
// then digits); `translated` tells whether the whole text was that number.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
