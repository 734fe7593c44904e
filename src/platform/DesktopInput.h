// The desktop's input that the phone lacks, as the device's window hands it on: the keys the
// viewer's accelerators take, and files dropped on the window.
#pragma once

#include "platform/types.h"

// Keys of the desktop's keyboard: Space, Home, End, F3, and + and - beside Backspace.
inline constexpr UINT VK_SPACE = 0x20;
inline constexpr UINT VK_END = 0x23;
inline constexpr UINT VK_HOME = 0x24;
inline constexpr UINT VK_F3 = 0x72;
inline constexpr UINT VK_OEM_PLUS = 0xBB;
inline constexpr UINT VK_OEM_MINUS = 0xBD;

// Posted to the program's main window (the oldest top-level window) for a file dropped on the
// device's window; wParam is an HDROP naming it.
inline constexpr UINT WM_DROPFILES = 0x0233;

struct HDROP__;
using HDROP = HDROP__*;

// The files of WM_DROPFILES (the device's window delivers one per drop). Index 0xFFFFFFFF asks for
// the count; a null `file` for the length of the path, without its NUL; otherwise the path is
// copied, cut to `size` - 1 characters and ended with a NUL, and the characters copied returned.
// 0 for a handle that names no drop.
UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR file, UINT size);
// Lets the drop's handle go.
void DragFinish(HDROP drop);
