#include <array>

#include "platform/device.h"

namespace {

// "window" is the smartphone with a screen as large as the desktop's window makes it; it opens as
// large as the smartphone's window at twice its size did.
constexpr std::array<DeviceProfile, 4> kProfiles{{
    {"smartphone", 240, 320, 131, u"SmartPhone", 1203},
    {"smartphone-classic", 176, 220, 96, u"SmartPhone", 1200},
    {"pocketpc", 240, 320, 96, u"PocketPC", 1201},
    {"window", 480, 640, 131, u"SmartPhone", 1203, true},
}};

}  // namespace

const DeviceProfile& DefaultDeviceProfile() { return kProfiles[0]; }

const DeviceProfile* FindDeviceProfile(std::string_view name) {
  for (const auto& profile : kProfiles) {
    if (profile.name == name) return &profile;
  }
  return nullptr;
}
