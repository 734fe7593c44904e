// What the backends read of the device beyond the calls a program makes: the screen to show, and
// for the test interface of the headless device the dialogs and what the device draws itself (the
// soft keys, the title strip, the shown menu). User-interface thread; the current device.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Surface.h"
#include "platform/types.h"

namespace inspection {

// The device screen as drawn so far.
const Surface& Screen();

// Whether `hwnd` is a dialog made by the dialog calls.
bool IsDialog(HWND hwnd);
// A window's class as registered, and whether it is `className` (compared as the controls compare
// class names); a window's text as the window keeps it.
std::u16string ClassName(HWND hwnd);
bool HasClass(HWND hwnd, std::u16string_view className);
std::u16string WindowText(HWND hwnd);

// Presses the left (0) or right (1) soft key of the active window's bar; false when there is no
// such key.
bool PressSoftKey(int key);
// The captions of the active window's bar, left first; empty without a bar.
std::vector<std::u16string> SoftKeyCaptions();
// The text the title strip shows.
std::u16string TitleText();
// The entries of the innermost level of the shown menu ("" for a separator), and the index of the
// highlighted one; empty and -1 when no menu is shown.
std::vector<std::u16string> MenuEntries();
int MenuSelection();
// The argument vectors of the programs started so far, and the types of the beeps.
const std::vector<std::vector<std::string>>& LaunchedCommands();
const std::vector<UINT>& Beeps();

}  // namespace inspection
