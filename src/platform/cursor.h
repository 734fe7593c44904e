// The cursor and the beep. The phone shows no pointer: the wait cursor is an hourglass that the
// device draws in the title strip while it is set. Beeps make no sound; the device counts them.
#pragma once

#include "platform/types.h"

inline const LPCWSTR IDC_ARROW = reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(32512));
inline const LPCWSTR IDC_WAIT = reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(32514));

// The system cursors IDC_ARROW and IDC_WAIT (module null); null for anything else.
HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name);
// Returns the cursor it replaces (null at first: no cursor).
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// `type` is MB_OK or one of the MB_ICON values.
BOOL MessageBeep(UINT type);
