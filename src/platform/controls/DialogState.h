// What the device keeps for a running dialog, shared by the dialog files and the controls.
#pragma once

#include "WindowRecords.h"
#include "platform/DeviceCore.h"
#include "platform/dialog.h"

struct DialogState : WindowExtra {
  DLGPROC proc = nullptr;
  HFONT font = nullptr;  // made from the template; deleted when the dialog is destroyed
  int baseX = 4;
  int baseY = 8;
  LONG_PTR msgResult = 0;  // DWL_MSGRESULT
  LONG_PTR user = 0;       // DWL_USER
  bool ended = false;
  INT_PTR result = 0;
  // How far the controls of a dialog with WS_VSCROLL are moved up, in pixels.
  int scrollY = 0;

  // The DWL_ values of GetWindowLongPtrW and SetWindowLongPtrW.
  LONG_PTR GetLong(int index) const override;
  LONG_PTR SetLong(int index, LONG_PTR value) override;
};

// The state of `hwnd` when it is a dialog, else null.
DialogState* FindDialogState(HWND hwnd);
// `hwnd` itself or its nearest ancestor that is a dialog, else null.
HWND DialogOf(HWND hwnd);

// The dialog manager's own moves of the focus: `control` takes it and, when it asks for it
// (DLGC_HASSETSEL), has its whole text selected.
void GiveDialogFocus(HWND control);

// Called by a control (or the dialog) with a key it did not take: gives it to an up-down bound to
// the control, moves the focus or sends IDOK (dialog.h). Outside a dialog the key goes to the
// parent window. Returns whether anything took the key.
bool PassKeyToDialog(HWND from, UINT vk);

// A dialog with WS_VSCROLL whose controls reach beyond its window scrolls: its controls move so
// that `control`, which has just taken the focus, lies within the dialog's client area, with the
// labels right above it when they fit. Nothing for a control outside such a dialog.
void ScrollIntoDialogView(HWND control);
// After a dialog's size changed: the scroll shows no empty space below the controls that a larger
// window could hold, and the focus stays in view.
void FitDialogScroll(HWND dialog);
// The scroll indicator along the dialog's right edge, while its controls reach beyond its window.
void DrawDialogScrollIndicator(HWND dialog, HDC dc);

// The window procedure of the dialog class.
LRESULT DialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The dialog font of a template (face and points on the profile's pixels per inch), and the base
// units it gives.
struct DialogBaseUnits {
  int x;
  int y;
};
DialogBaseUnits MeasureDialogFont(HFONT font);
HFONT CreateDialogFont(std::u16string_view face, int points);
