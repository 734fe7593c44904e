/*
 * Fills three process-wide globals: Pocket PC from the platform-type string, high DPI from
 * horizontal pixels per inch, and the OS major version.
 */
#include "settings/PlatformFacts.h"

#include <string_view>

#include "platform/Scoped.h"
#include "platform/font.h"
#include "platform/system.h"

bool IsPocketPC = false;
bool IsHighDpi = false;
DWORD OsMajorVersion = 0;

bool IsPocketPCPlatform() {
  WCHAR platformType[64] = {};
  // A failed query counts as not Pocket PC.
  if (!SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof(platformType), platformType, 0)) return false;
  return std::u16string_view(platformType) == u"PocketPC";
}

void DetectPlatform() {
  IsPocketPC = IsPocketPCPlatform();

  IsHighDpi = GetDeviceCaps(ScopedDc(nullptr).Get(), LOGPIXELSX) >= 130;

  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof(version);
  // Zero when the version query fails.
  OsMajorVersion = GetVersionExW(&version) ? version.dwMajorVersion : 0;
}
