// The viewer's default font record, which the document sources start from and the font settings
// fall back to.
#pragma once

#include "platform/types.h"

// Fills `font` with the default font: 11 points on a Smartphone, 8 on a Pocket PC, weight 600,
// ClearType, the system's face. Returns TRUE.
BOOL GetDefaultLogFont(LOGFONTW* font);
