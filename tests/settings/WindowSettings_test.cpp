// The desktop window's place, size and chosen scale outlive the device that stored them.
#include "settings/WindowSettings.h"

#include <gtest/gtest.h>

#include "support/DeviceFixture.h"

namespace {

class WindowSettingsTest : public DeviceTest {};

TEST_F(WindowSettingsTest, NothingIsStoredAtFirst) {
  EXPECT_FALSE(LoadWindowPlacement());
  EXPECT_FALSE(LoadWindowScale());
}

TEST_F(WindowSettingsTest, PlaceSizeAndScaleAreReadBackAfterARestart) {
  // A window left of the first display has a negative place.
  const WindowPlacement placement{-40, 25, 700, 900};
  SaveWindowPlacement(placement);
  SaveWindowScale(3);
  StartDevice();
  EXPECT_EQ(LoadWindowPlacement(), placement);
  EXPECT_EQ(LoadWindowScale(), 3);

  // "auto" forgets the chosen scale; the place stays.
  SaveWindowScale(std::nullopt);
  StartDevice();
  EXPECT_FALSE(LoadWindowScale());
  EXPECT_EQ(LoadWindowPlacement(), placement);
}

TEST_F(WindowSettingsTest, UnusableValuesAreNotTaken) {
  struct Case {
    WindowPlacement placement;
    int scale;
  };
  const Case cases[] = {{{0, 0, 0, 600}, 0}, {{0, 0, 480, -1}, 9}};
  for (const Case& c : cases) {
    SaveWindowPlacement(c.placement);
    SaveWindowScale(c.scale);
    EXPECT_FALSE(LoadWindowPlacement());
    EXPECT_FALSE(LoadWindowScale());
  }
}

}  // namespace
