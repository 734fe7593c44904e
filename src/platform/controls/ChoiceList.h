// The full-screen choice that an expandable up-down opens for its list box.
#pragma once

#include <string_view>

#include "platform/types.h"

// Shows the list box's entries on the visible desktop under `title`, modally: Up and Down move,
// the action key chooses (the list box selects the entry and tells its parent LBN_SELCHANGE when
// it changed), Back leaves the choice as it was. The focus returns to the list box.
void OpenChoices(HWND listBox, std::u16string_view title);
