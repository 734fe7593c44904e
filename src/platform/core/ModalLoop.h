// The nested message loop of a modal dialog or message box: it runs on the one queue of the
// user-interface thread, so the windows behind it keep painting and their timers keep firing.
#pragma once

#include <functional>

#include "platform/types.h"

// Gets and dispatches messages until `ended` holds (checked before each wait) or `dialog` is
// destroyed. A WM_QUIT met inside is posted again for the outer loop and ends this one, as on the
// device. Returns TRUE when `ended` held, FALSE when the quit request or the dialog's destruction
// ended the loop.
int RunModalLoop(HWND dialog, const std::function<bool()>& ended);
