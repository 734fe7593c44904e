// Device capabilities come from the profile: every device context of the device draws on its one
// screen, or on memory of the same depth.
#include "platform/device.h"
#include "platform/font.h"

int GetDeviceCaps(HDC, int index) {
  const DeviceProfile& profile = Device::Current().Profile();
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
      return profile.pixelsPerInch;
    case HORZRES:
      return profile.screenWidth;
    case VERTRES:
      return profile.screenHeight;
    case BITSPIXEL:
      return 32;
    default:
      return 0;
  }
}
