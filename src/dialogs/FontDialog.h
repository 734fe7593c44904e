// The "Select Font" dialog: typeface, size, weight, style and ClearType of the document font,
// with a live preview.
#pragma once

#include "platform/commdlg.h"
#include "platform/dialog.h"
#include "platform/font.h"

// Runs the template of the platform (1201 Pocket PC, 1203 high-DPI Smartphone, 1200 other
// Smartphones) over `request->hwndOwner`, starting from *request->lpLogFont; iPointSize, when not
// 0, gives the starting size in whole points. TRUE when the user chose Done: *lpLogFont then holds
// the chosen font. Otherwise it is unchanged.
BOOL ShowFontDialog(CHOOSEFONTW* request);
// The dialog procedure; the WM_INITDIALOG parameter is the CHOOSEFONTW.
INT_PTR FontDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
