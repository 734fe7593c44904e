/*
 * Converts a font's height to whole points and steps that size within the up-down's range,
 * rewriting the height only when the size changes.
 */
#include "dialogs/FontSizeSteps.h"

#include <algorithm>
#include <cstdlib>

#include "dialogs/FontSettings.h"
#include "settings/PlatformFacts.h"

namespace {

constexpr int kPointsPerInch = 72;

}  // namespace

int LargestFontPoints() { return IsPocketPC ? 48 : 32; }

int FontPoints(const LOGFONTW& font, int pixelsPerInch) {
  const int points = std::abs(SafeMulDiv(kPointsPerInch, font.lfHeight, pixelsPerInch));
  if (points != 0) return points;
  return IsPocketPC ? 8 : 12;
}

LOGFONTW StepFontSize(LOGFONTW font, int pixelsPerInch, int steps) {
  const int points = FontPoints(font, pixelsPerInch);
  // The bounds widen to include the current size, so 60 points plus 1 clamps to 60 and stays
  // unchanged.
  const int stepped =
      std::clamp(points + steps, std::min(kSmallestFontPoints, points), std::max(LargestFontPoints(), points));
  if (stepped == points) return font;
  // Division truncates: 10 points at 96 pixels per inch gives -13, which FontPoints reads back as
  // 10.
  font.lfHeight = -(stepped * pixelsPerInch / kPointsPerInch);
  return font;
}
