// The message box as the device draws it: a window over the visible desktop with the icon as a
// small glyph and the text centred and word-wrapped, the caption in the title strip, and the
// buttons on the soft keys ("OK"; "OK" and "Cancel"; "Yes" and "No"). The action key chooses the
// first button, Back the last. Runs modally on the one queue; any backend may show its boxes so.
#pragma once

#include <string_view>

#include "platform/types.h"

int RunDrawnMessageBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type);
