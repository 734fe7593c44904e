// The test interface of the headless device's shell side: soft keys, the title strip, the shown
// menu, started programs, beeps and the wait cursor.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace headless {

// Presses the left (0) or right (1) soft key of the active window's bar and pumps until idle;
// false when there is no such key.
bool PressSoftKey(int key);
// The captions of the active window's bar, left first; empty without a bar.
std::vector<std::u16string> SoftKeyCaptions();
// The text the title strip shows.
std::u16string TitleText();
// The entries of the innermost level of the shown menu ("" for a separator), and the index of the
// highlighted one; empty and -1 when no menu is shown.
std::vector<std::u16string> MenuEntries();
int MenuSelection();
// The argument vectors of the programs started so far.
const std::vector<std::vector<std::string>>& LaunchedCommands();
// The types of the beeps so far.
const std::vector<UINT>& Beeps();
// Whether the hourglass of the wait cursor is up.
bool WaitCursorShown();

}  // namespace headless
