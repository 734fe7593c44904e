// The helpers that give every dialog its phone form: full-screen with a soft-key bar from a
// resource, Back taken over, controls stretched to the screen's width, labels in a bold font.
#pragma once

#include "platform/types.h"

// The system font with weight 600; the caller deletes it when its dialog ends.
HFONT CreateBoldUiFont();
// Stretches every child of `dialog` to the client width (see the .cpp); labels (id 65535) take
// `labelFont` when one is given.
void StretchDialogControls(HWND dialog, HFONT labelFont);
// SHInitDialog with `flags`, then the soft-key bar `barId` of `module`; with `overrideBack`, Back
// reaches the dialog as WM_HOTKEY. FALSE when the bar cannot be made.
BOOL InitSoftKeyDialog(HWND dialog, HINSTANCE module, UINT barId, DWORD flags, BOOL overrideBack);
// For a WM_HOTKEY of a dialog that took over Back: passes Back on to the focused control
// (SHSendBackToFocusWindow) and returns TRUE; FALSE for any other hot key.
BOOL PassBackToFocus(UINT message, WPARAM wParam, LPARAM lParam);
// Gives the key with command `currentCommand` of `hwnd`'s bar the command `newCommand` and the
// caption of string `captionId` (empty when it cannot be loaded).
void SetSoftKey(HWND hwnd, UINT newCommand, UINT currentCommand, UINT captionId);
// On a Smartphone appends "Help" (45006) to the pop-up of the soft key `command`; TRUE when added.
BOOL AddHelpMenuItem(HWND hwnd, UINT command);
// For setting 224 (the input panel changed) fits `hwnd` to the visible desktop less its bar;
// TRUE when resized.
BOOL ResizeForInputPanel(HWND hwnd, UINT setting, LPARAM param);
// Moves `dialog`, keeping its size, to the middle of the work area.
void CenterInWorkArea(HWND dialog);
// The number of entries of `menu`, counted by asking for each position, at most 256.
int CountMenuItems(HMENU menu);
