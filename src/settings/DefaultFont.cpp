/*
 * Fills a zeroed LOGFONTW with a height worked out from the platform's point size and the screen's
 * vertical pixels per inch.
 */
#include "settings/DefaultFont.h"

#include "platform/Scoped.h"
#include "platform/font.h"
#include "settings/PlatformFacts.h"

BOOL GetDefaultLogFont(LOGFONTW* font) {
  *font = LOGFONTW{};
  const int points = IsPocketPCPlatform() ? 8 : 11;
  const int pixelsPerInch = GetDeviceCaps(ScopedDc(nullptr).Get(), LOGPIXELSY);
  // At 96 pixels per inch, 11 points gives 1056/72 = 14 after integer division, stored as -14.
  font->lfHeight = -(points * pixelsPerInch / 72);
  font->lfWeight = 600;
  font->lfQuality = 6;
  return TRUE;
}
