#include <array>

#include "platform/device.h"

namespace {

constexpr std::array<DeviceProfile, 3> kProfiles{{
    {"smartphone", 240, 320, 131, u"SmartPhone", 1203},
    {"smartphone-classic", 176, 220, 96, u"SmartPhone", 1200},
    {"pocketpc", 240, 320, 96, u"PocketPC", 1201},
}};

}  // namespace

const DeviceProfile& DefaultDeviceProfile() { return kProfiles[0]; }

const DeviceProfile* FindDeviceProfile(std::string_view name) {
  for (const auto& profile : kProfiles) {
    if (profile.name == name) return &profile;
  }
  return nullptr;
}
