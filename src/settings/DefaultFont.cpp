#include "settings/DefaultFont.h"

#include "platform/font.h"
#include "settings/PlatformFacts.h"

BOOL GetDefaultLogFont(LOGFONTW* font) {
  *font = LOGFONTW{};
  const int points = IsPocketPCPlatform() ? 8 : 11;
  HDC dc = GetDC(nullptr);
  const int pixelsPerInch = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  font->lfHeight = -(points * pixelsPerInch / 72);
  font->lfWeight = 600;
  font->lfQuality = 6;
  return TRUE;
}
