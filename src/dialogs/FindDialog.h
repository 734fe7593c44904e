// The "Find Next" dialog: the text to search for, the direction and whether case matters.
#pragma once

#include "platform/commdlg.h"
#include "platform/dialog.h"

// FINDREPLACEW.Flags: search from the beginning of the document. Neither this nor FR_DOWN means
// that the search goes up.
inline constexpr DWORD FR_FROMBEGINNING = 0x00000002;
// FINDREPLACEW.Flags, in: the Direction list opens at the entry that the direction bits name
// (FR_DOWN "Down", FR_FROMBEGINNING "From Beginning", neither "Up"). Without it the list opens at
// "Down" whatever they hold. The dialog leaves the bit as it was.
inline constexpr DWORD FR_SHOWDIRECTION = 0x00200000;

// The dialog's result when the text does not fit wFindWhatLen.
inline constexpr INT_PTR kFindTextTooLong = -3;

// Runs template 1700 over `request->hwndOwner`. TRUE when the user chose Find: lpstrFindWhat then
// holds the text, and Flags the direction bits and FR_MATCHCASE. Otherwise the request is unchanged.
BOOL ShowFindDialog(FINDREPLACEW* request);
// The dialog procedure; the WM_INITDIALOG parameter is the FINDREPLACEW.
INT_PTR FindDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
