// Command ids of the main window, its menus and the dialogs (WM_COMMAND, low 16 bits of wParam).
// IDOK (1) and IDCANCEL (2) are in platform/system.h.
#pragma once

#include "platform/types.h"

// Main window.
inline constexpr UINT IDM_OPEN_PATH = 40002;  // lParam: a wide, NUL-terminated path
inline constexpr UINT IDM_ABOUT = 40003;
inline constexpr UINT IDM_LEFT_SOFTKEY = 40008;
inline constexpr UINT IDM_EXIT = 40012;
inline constexpr UINT IDM_FONT = 40020;
inline constexpr UINT IDM_FIND = 40028;
inline constexpr UINT IDM_FIND_NEXT = 40029;
inline constexpr UINT IDM_BACKLIGHT = 40033;
inline constexpr UINT IDM_PLAY_START = 40034;
inline constexpr UINT IDM_PLAY_PAUSE = 40035;
inline constexpr UINT IDM_PLAY_STOP = 40036;
inline constexpr UINT IDM_PLAY_BY_PAGE = 40037;
inline constexpr UINT IDM_PLAYBACK_SETTINGS = 40038;
inline constexpr UINT IDM_PLAY_BY_WORD = 40039;
inline constexpr UINT IDM_OPEN = 40040;
inline constexpr UINT IDM_GOTO_PAGE = 40041;
inline constexpr UINT IDM_CLEAR_RECENT = 40042;
inline constexpr UINT IDM_REFLOW = 40043;
inline constexpr UINT IDM_PLAY_BY_LINE = 40044;
inline constexpr UINT IDM_SHOW_PAGE = 40045;
inline constexpr UINT IDM_GENERAL_SETTINGS = 40046;
inline constexpr UINT IDM_SAVE_AS_TEXT = 40050;
inline constexpr UINT IDM_PROPERTIES = 40051;
inline constexpr UINT IDM_FIRST_PAGE = 40052;
inline constexpr UINT IDM_NEXT_PAGE = 40053;
inline constexpr UINT IDM_PREVIOUS_PAGE = 40054;
inline constexpr UINT IDM_LAST_PAGE = 40055;
inline constexpr UINT IDM_ENCODING = 40056;
// The document's font one point larger or smaller (Ctrl+Plus, Ctrl+Minus in the window).
inline constexpr UINT IDM_FONT_LARGER = 40080;
inline constexpr UINT IDM_FONT_SMALLER = 40081;
// The right soft key of the main window, which opens the "Menu" pop-up of menu 102.
inline constexpr UINT IDM_MAIN_MENU = 102;
// Entry i of the "Recent" pop-up is IDM_RECENT_FIRST + i; ids up to IDM_RECENT_LAST are accepted.
inline constexpr UINT IDM_RECENT_FIRST = 12548;
inline constexpr UINT IDM_RECENT_LAST = 12555;

// Dialogs.
inline constexpr UINT IDM_DONE = 45001;
inline constexpr UINT IDM_NEXT = 45002;
inline constexpr UINT IDM_ABOUT_MENU = 45005;  // the About screen's "Menu" soft key
inline constexpr UINT IDM_HELP = 45006;
inline constexpr UINT IDM_VISIT_WEBSITE = 45007;
inline constexpr UINT IDM_DIALOG_CANCEL = 40024;  // "Cancel" of the Playback, Goto, General and Password dialogs

// The "Select" dialog's "Menu" soft key and its entries.
inline constexpr UINT IDM_SELECT_BEAM = 45105;
inline constexpr UINT IDM_SORT_BY_NAME = 45106;
inline constexpr UINT IDM_SORT_BY_DATE = 45107;
inline constexpr UINT IDM_SORT_BY_SIZE = 45108;
inline constexpr UINT IDM_SORT_BY_TYPE = 45109;
inline constexpr UINT IDM_SELECT_LOCATION = 45112;
inline constexpr UINT IDM_SELECT_SEND = 45113;
inline constexpr UINT IDM_SELECT_PROPERTIES = 45114;
inline constexpr UINT IDM_SELECT_MENU = 45115;
