// Ids of the viewer's resources: dialog templates, menus and soft-key bars, strings, accelerators,
// icon and bitmaps, and the controls of the dialog templates.
#pragma once

#include "platform/types.h"

// Dialog templates.
inline constexpr UINT IDD_PLAYBACK_SETTINGS = 118;
inline constexpr UINT IDD_GOTO_PAGE = 119;
inline constexpr UINT IDD_GENERAL_SETTINGS = 120;
inline constexpr UINT IDD_PDF_PASSWORD = 121;
inline constexpr UINT IDD_ENCODING = 122;
inline constexpr UINT IDD_FONT = 1200;  // Smartphone
inline constexpr UINT IDD_FONT_POCKETPC = 1201;
inline constexpr UINT IDD_FONT_HIGHDPI = 1203;  // Smartphone with a high-DPI screen
inline constexpr UINT IDD_ABOUT = 1400;
inline constexpr UINT IDD_FIND = 1700;
inline constexpr UINT IDD_SAVE_AS = 1800;
inline constexpr UINT IDD_SELECT = 1900;

// Menus and soft-key bars (RCDATA). A bar names the menu whose pop-ups its drop-down keys open.
inline constexpr UINT IDR_MAIN_MENU = 102;   // menu and bar of the main window
inline constexpr UINT IDR_DIALOG_BAR = 112;  // "Done" / "Cancel" of the Playback, Goto, General and Password dialogs
inline constexpr UINT IDR_FONT_BAR = 1100;
inline constexpr UINT IDR_ABOUT_BAR = 1101;
inline constexpr UINT IDR_FIND_BAR = 1105;
inline constexpr UINT IDR_SAVE_BAR = 1106;
inline constexpr UINT IDR_SELECT_BAR = 1108;
inline constexpr UINT IDR_NO_POPUPS = 45000;  // the empty menu of bars without pop-ups
inline constexpr UINT IDR_ABOUT_MENU = 45005;
inline constexpr UINT IDR_SELECT_MENU = 45115;

inline constexpr UINT IDA_MAIN = 3;  // accelerator table
// The desktop's keys in the window (Space, Home, End, F3, Ctrl+F, Ctrl+O, Ctrl+Q, Ctrl+Plus and
// Ctrl+Minus), translated before table 3.
inline constexpr UINT IDA_DESKTOP = 5;

inline constexpr UINT IDI_MAIN = 101;
inline constexpr UINT IDB_ABOUT_LOGO = 1401;
inline constexpr UINT IDB_ABOUT_BACKGROUND = 1402;
inline constexpr UINT IDB_ABOUT_STRIP = 1404;

// Strings.
inline constexpr UINT IDS_ABOUT_TEXT = 2;
inline constexpr UINT IDS_CLASS_NAME = 3;
// Help topics: the anchors in the help page.
inline constexpr UINT IDS_HELP_MAIN = 4;
inline constexpr UINT IDS_HELP_PLAYBACK = 118;
inline constexpr UINT IDS_HELP_GOTO = 119;
inline constexpr UINT IDS_HELP_SETTINGS = 120;
inline constexpr UINT IDS_HELP_LOGIN = 121;
inline constexpr UINT IDS_HELP_FONT = 1200;
inline constexpr UINT IDS_HELP_ABOUT = 1400;
inline constexpr UINT IDS_HELP_FIND = 1700;
inline constexpr UINT IDS_HELP_SAVE_AS = 1800;
// Soft-key captions.
inline constexpr UINT IDS_MENU = 1000;
inline constexpr UINT IDS_DONE = 1001;
inline constexpr UINT IDS_NEXT = 1002;
inline constexpr UINT IDS_CANCEL = 1003;
inline constexpr UINT IDS_HELP = 1005;
inline constexpr UINT IDS_SAVE = 1007;
inline constexpr UINT IDS_EXPAND = 1008;
inline constexpr UINT IDS_SELECT = 1009;
inline constexpr UINT IDS_FIND = 1010;
inline constexpr UINT IDS_UP_FOLDER = 1107;
inline constexpr UINT IDS_MAIN_OPEN = 40009;
inline constexpr UINT IDS_MAIN_MENU = 40011;
inline constexpr UINT IDS_DIALOG_DONE = 40023;
inline constexpr UINT IDS_DIALOG_CANCEL = 40026;
// About screen.
inline constexpr UINT IDS_WEBSITE = 1507;
inline constexpr UINT IDS_ABOUT_FAILED = 1508;
inline constexpr UINT IDS_ABOUT_LEGAL = 1509;
inline constexpr UINT IDS_ABOUT_SUPPORT = 1511;
inline constexpr UINT IDS_ABOUT_WEB = 1512;

// Controls. Ids are unique within their template only.
inline constexpr UINT IDC_SPEED_UNIT = 1011;  // 118: "Seconds Per Page", "Words Per Minute", ...
inline constexpr UINT IDC_SPEED_SPIN = 1013;
inline constexpr UINT IDC_PAUSE_SPIN = 1014;
inline constexpr UINT IDC_SPEED = 1017;
inline constexpr UINT IDC_PAUSE = 1019;

inline constexpr UINT IDC_PAGE_RANGE = 1011;  // 119: "[1..n]"
inline constexpr UINT IDC_PAGE_SPIN = 1012;
inline constexpr UINT IDC_PAGE_NUMBER = 1018;

inline constexpr UINT IDC_IGNORE_LINE_BREAKS = 1020;
inline constexpr UINT IDC_CACHE_IN_USER_FOLDER = 1026;  // 120: cache files in the user's cache folder

inline constexpr UINT IDC_PDF_USER = 1021;
inline constexpr UINT IDC_PDF_PASSWORD = 1022;

inline constexpr UINT IDC_ENCODING = 1023;  // 122: "Auto (detected: ...)", then the encodings
inline constexpr UINT IDC_ENCODING_SPIN = 1024;
inline constexpr UINT IDC_ENCODING_IN_USE = 1025;

inline constexpr UINT IDC_FONT_SIZE_SPIN = 1015;  // created at run time
inline constexpr UINT IDC_FONT_PREVIEW = 1211;
inline constexpr UINT IDC_FONT_SIZE = 1212;
inline constexpr UINT IDC_FONT_WEIGHT = 1213;
inline constexpr UINT IDC_FONT_CLEARTYPE = 1214;
inline constexpr UINT IDC_FONT_STYLE = 1215;
inline constexpr UINT IDC_FONT_FACE = 1216;
inline constexpr UINT IDC_FONT_FACE_SPIN = 1217;
inline constexpr UINT IDC_FONT_WEIGHT_SPIN = 1218;
inline constexpr UINT IDC_FONT_STYLE_SPIN = 1219;

inline constexpr UINT IDC_FIND_WHAT = 1701;
inline constexpr UINT IDC_FIND_DIRECTION = 1702;
inline constexpr UINT IDC_FIND_MATCH_CASE = 1703;
inline constexpr UINT IDC_FIND_DIRECTION_SPIN = 1704;

inline constexpr UINT IDC_SAVE_NAME = 1216;
inline constexpr UINT IDC_SAVE_FOLDER = 1801;
inline constexpr UINT IDC_SAVE_TYPE = 1802;
inline constexpr UINT IDC_SAVE_LOCATION = 1803;
inline constexpr UINT IDC_SAVE_FOLDER_SPIN = 1821;
inline constexpr UINT IDC_SAVE_TYPE_SPIN = 1822;
inline constexpr UINT IDC_SAVE_LOCATION_SPIN = 1823;
inline constexpr UINT IDC_PROP_SIZE = 1804;
inline constexpr UINT IDC_PROP_CREATED = 1805;
inline constexpr UINT IDC_PROP_ACCESSED = 1806;
inline constexpr UINT IDC_PROP_WRITTEN = 1807;
inline constexpr UINT IDC_ATTR_READONLY = 1808;
inline constexpr UINT IDC_ATTR_HIDDEN = 1809;
inline constexpr UINT IDC_ATTR_COMPRESSED = 1810;
inline constexpr UINT IDC_ATTR_ENCRYPTED = 1811;
inline constexpr UINT IDC_ATTR_ARCHIVE = 1812;
inline constexpr UINT IDC_ATTR_IN_ROM = 1813;
inline constexpr UINT IDC_ATTR_OFFLINE = 1814;
inline constexpr UINT IDC_ATTR_ROM_MODULE = 1815;
inline constexpr UINT IDC_ATTR_ROM_STATIC = 1816;
inline constexpr UINT IDC_ATTR_SPARSE = 1817;
inline constexpr UINT IDC_ATTR_SYSTEM = 1818;
inline constexpr UINT IDC_ATTR_TEMPORARY = 1819;
inline constexpr UINT IDC_ATTR_REMOVABLE = 1820;
inline constexpr UINT IDC_PROP_ENCODING_LABEL = 1824;  // shown for the open plain text only
inline constexpr UINT IDC_PROP_ENCODING = 1825;

inline constexpr UINT IDC_SELECT_LIST = 1601;
inline constexpr UINT IDC_SELECT_FOLDER = 1801;
