// Style and flag bits of dialogs, controls, menus, accelerators and soft-key bars, with the values
// that the device gives them. The base window styles (WS_CHILD, WS_VISIBLE, ...) are in
// platform/window.h.
#pragma once

#include "platform/types.h"
#include "platform/window.h"

inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;

inline constexpr DWORD DS_MODALFRAME = 0x80;

inline constexpr DWORD ES_CENTER = 0x1;
inline constexpr DWORD ES_RIGHT = 0x2;
inline constexpr DWORD ES_MULTILINE = 0x4;
inline constexpr DWORD ES_PASSWORD = 0x20;
inline constexpr DWORD ES_AUTOHSCROLL = 0x80;
inline constexpr DWORD ES_READONLY = 0x800;
inline constexpr DWORD ES_NUMBER = 0x2000;

inline constexpr DWORD BS_CHECKBOX = 0x2;  // shows a check mark that only the program changes
inline constexpr DWORD BS_AUTOCHECKBOX = 0x3;

inline constexpr DWORD LBS_NOTIFY = 0x1;

// A list box followed by an up-down with UDS_AUTOBUDDY is the phone's one-line list; with
// UDS_EXPANDABLE the up-down opens a full-screen choice titled with its own text.
inline constexpr DWORD UDS_WRAP = 0x1;
inline constexpr DWORD UDS_SETBUDDYINT = 0x2;
inline constexpr DWORD UDS_ALIGNRIGHT = 0x4;
inline constexpr DWORD UDS_ALIGNLEFT = 0x8;
inline constexpr DWORD UDS_AUTOBUDDY = 0x10;
inline constexpr DWORD UDS_ARROWKEYS = 0x20;
inline constexpr DWORD UDS_HORZ = 0x40;
inline constexpr DWORD UDS_NOTHOUSANDS = 0x80;
inline constexpr DWORD UDS_EXPANDABLE = 0x200;

inline constexpr DWORD LVS_REPORT = 0x1;
inline constexpr DWORD LVS_SINGLESEL = 0x4;
inline constexpr DWORD LVS_OWNERDATA = 0x1000;
inline constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;

// The control id of labels.
inline constexpr UINT IDC_STATIC = 0xFFFF;

inline constexpr UINT MF_STRING = 0x0;
inline constexpr UINT MF_GRAYED = 0x1;
inline constexpr UINT MF_CHECKED = 0x8;
inline constexpr UINT MF_POPUP = 0x10;
inline constexpr UINT MF_SEPARATOR = 0x800;

inline constexpr BYTE FVIRTKEY = 0x1;
inline constexpr BYTE FNOINVERT = 0x2;
inline constexpr BYTE FCONTROL = 0x8;

// Fields of a soft-key bar resource.
inline constexpr WORD I_IMAGENONE = 0xFFFE;
inline constexpr WORD TBSTATE_ENABLED = 0x4;
inline constexpr WORD TBSTYLE_DROPDOWN = 0x8;
inline constexpr WORD TBSTYLE_AUTOSIZE = 0x10;
inline constexpr WORD NOMENU = 0xFFFF;
