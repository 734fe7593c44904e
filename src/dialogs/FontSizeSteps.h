// The document font's size in whole points, as Select Font shows and sets it, and the steps of
// Ctrl+Plus and Ctrl+Minus through the sizes its up-down offers.
#pragma once

#include "platform/types.h"

// The sizes the Select Font up-down offers: 3 points up to 32, on a Pocket PC up to 48.
inline constexpr int kSmallestFontPoints = 3;
int LargestFontPoints();

// The size of `font` in whole points at `pixelsPerInch`, as Select Font starts from it; a height
// that gives 0 points is the platform's default size.
int FontPoints(const LOGFONTW& font, int pixelsPerInch);
// `font` with its size moved by `steps` points and its height set as Select Font sets it, kept
// within the up-down's sizes (a size beyond them, typed into the dialog, only moves back in).
LOGFONTW StepFontSize(LOGFONTW font, int pixelsPerInch, int steps);
