/*
 * Checks, for each device profile, the platform facts that DetectPlatform sets once a device has
 * started with that profile, and that an unknown profile name finds nothing while the default
 * profile is the smartphone one.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "settings/PlatformFacts.h"
#include "support/DeviceFixture.h"

namespace {

struct ProfileFacts {
  const char* profile;
  bool pocketPC;
  bool highDpi;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ProfileFacts& c, std::ostream* os) { *os << c.profile; }

class PlatformFactsTest : public DeviceTest, public ::testing::WithParamInterface<ProfileFacts> {};

TEST_P(PlatformFactsTest, FactsFollowTheProfile) {
  const ProfileFacts& expected = GetParam();
  // The fixture's own device uses the default profile, so a new device with the case's profile
  // must start before detection; otherwise every case would see the same facts.
  StartDevice(FindDeviceProfile(expected.profile));
  DetectPlatform();
  EXPECT_EQ(IsPocketPC, expected.pocketPC);
  EXPECT_EQ(IsPocketPCPlatform(), expected.pocketPC);
  EXPECT_EQ(IsHighDpi, expected.highDpi);
  EXPECT_EQ(OsMajorVersion, 5u);
}

INSTANTIATE_TEST_SUITE_P(Profiles, PlatformFactsTest,
                         ::testing::Values(ProfileFacts{"smartphone", false, true},
                                           ProfileFacts{"smartphone-classic", false, false},
                                           ProfileFacts{"pocketpc", true, false}));

TEST(DeviceProfiles, UnknownNameIsRejected) {
  EXPECT_EQ(FindDeviceProfile("tablet"), nullptr);
  EXPECT_EQ(DefaultDeviceProfile().name, "smartphone");
}

}  // namespace
