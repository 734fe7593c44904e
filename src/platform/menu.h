// Menus: pop-up menus of string entries, separators and submenus, with check marks and grey
// entries; loaded from menu resources or built at run time, and shown on the screen above the
// soft-key bar.
//
// Conventions, as on the device: an entry is found by command (MF_BYCOMMAND, the default, also
// in submenus) or by position (MF_BYPOSITION); InsertMenuW by position -1, or past the end,
// appends; RemoveMenu leaves a removed submenu alive, DeleteMenu and DestroyMenu destroy
// submenus with their menu. A destroyed or unknown handle fails every call.
//
// A shown menu is a list of entries, numbered 1 to 9, with check marks and submenu arrows; the
// highlight moves with Up and Down; Right or the action key opens a submenu, Left or Back closes
// one level; the action key or a digit chooses an entry, as does a click. Choosing closes the
// menu and posts WM_COMMAND with the entry's command to the owner.
#pragma once

#include "platform/types.h"

inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
// `item` is the command id, or the submenu's handle with MF_POPUP.
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCWSTR text);
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR item, LPCWSTR text);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
// Both return the entry's previous state (MF_CHECKED, or MF_GRAYED | MF_DISABLED), or
// 0xFFFFFFFF when there is no such entry.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
// The submenu at `position`, or null.
HMENU GetSubMenu(HMENU menu, int position);
// -1 for a handle that is no menu.
int GetMenuItemCount(HMENU menu);

inline constexpr UINT MIIM_STATE = 0x01;
inline constexpr UINT MIIM_ID = 0x02;
inline constexpr UINT MIIM_SUBMENU = 0x04;
inline constexpr UINT MIIM_TYPE = 0x10;
inline constexpr UINT MFT_STRING = 0x0000;
inline constexpr UINT MFT_SEPARATOR = 0x0800;
inline constexpr UINT MFS_ENABLED = 0x0000;
inline constexpr UINT MFS_UNCHECKED = 0x0000;
inline constexpr UINT MFS_GRAYED = 0x0003;
inline constexpr UINT MFS_CHECKED = 0x0008;

struct MENUITEMINFOW {
  UINT cbSize;
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  HANDLE hbmpChecked;
  HANDLE hbmpUnchecked;
  UINT_PTR dwItemData;
  LPWSTR dwTypeData;  // MIIM_TYPE: receives the text when given, with cch its capacity
  UINT cch;           // receives the text's length
};
// FALSE when the entry does not exist (by position: past the last entry).
BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info);

// A menu resource of `module` (null: the one registered module) as a new menu bar whose entries
// are the resource's top-level entries; the caller destroys it.
HMENU LoadMenuW(HINSTANCE module, LPCWSTR name);

inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_RIGHTALIGN = 0x0008;
inline constexpr UINT TPM_TOPALIGN = 0x0000;
inline constexpr UINT TPM_BOTTOMALIGN = 0x0020;
inline constexpr UINT TPM_RETURNCMD = 0x0100;
struct TPMPARAMS {
  UINT cbSize;
  RECT rcExclude;
};
// Shows `menu` with its corner at (x, y) in screen coordinates and waits until it closes. With
// TPM_RETURNCMD returns the chosen command (0: none) and posts nothing; otherwise posts
// WM_COMMAND to `owner` and returns TRUE when an entry was chosen.
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params);
