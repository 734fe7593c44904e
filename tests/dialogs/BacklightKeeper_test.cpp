// The backlight keeper: the device settings it overrides and the values it puts back.
#include <gtest/gtest.h>

#include <optional>

#include "dialogs/BacklightKeeper.h"
#include "platform/registry.h"
#include "support/DeviceFixture.h"
#include "support/RegistryValues.h"

namespace {

struct Case {
  const char* name;
  std::optional<DWORD> timeoutBefore;  // none: the value is missing
  std::optional<DWORD> modeBefore;
  std::optional<DWORD> timeoutAfterOff;  // none: the value is missing again
  std::optional<DWORD> modeAfterOff;
};

class BacklightKeeperTest : public DeviceTest, public ::testing::WithParamInterface<Case> {};

TEST_P(BacklightKeeperTest, KeepsTheDisplayLitAndPutsBackWhatItRead) {
  const Case& c = GetParam();
  if (c.timeoutBefore) WriteSetting(kBacklightKey, u"BatteryTimeout", *c.timeoutBefore);
  if (c.modeBefore) WriteSetting(kScreenSaverKey, u"Mode", *c.modeBefore);

  SetBacklightKeeper(TRUE);
  EXPECT_EQ(ReadSetting(kBacklightKey, u"BatteryTimeout"), KeepOnTimeout);
  EXPECT_EQ(ReadSetting(kScreenSaverKey, u"Mode"), 1u);

  SetBacklightKeeper(FALSE);
  EXPECT_EQ(ReadSetting(kBacklightKey, u"BatteryTimeout"), c.timeoutAfterOff);
  EXPECT_EQ(ReadSetting(kScreenSaverKey, u"Mode"), c.modeAfterOff);
}

INSTANTIATE_TEST_SUITE_P(Settings, BacklightKeeperTest,
                         ::testing::Values(Case{"ValuesReadComeBack", 30, 3, 30, 3},
                                           Case{"OwnValueLeftFromAnEarlyEndRestoresTheFallback", KeepOnTimeout, 2,
                                                RestoreFallbackTimeout, 2},
                                           Case{"MissingValuesAreMissingAgain", std::nullopt, std::nullopt,
                                                std::nullopt, std::nullopt},
                                           Case{"OneMissingOneRead", std::nullopt, 3, std::nullopt, 3},
                                           Case{"SavedZeroComesBackToo", 0, 0, 0, 0}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

using BacklightKeeperRunTest = DeviceTest;

TEST_F(BacklightKeeperRunTest, ReadsAfreshOnEverySwitchOn) {
  WriteSetting(kBacklightKey, u"BatteryTimeout", 30);
  SetBacklightKeeper(TRUE);
  SetBacklightKeeper(FALSE);
  WriteSetting(kBacklightKey, u"BatteryTimeout", 60);
  SetBacklightKeeper(TRUE);
  SetBacklightKeeper(FALSE);
  EXPECT_EQ(ReadSetting(kBacklightKey, u"BatteryTimeout"), 60u);
}

// Switching off without a switch-on before it, or twice, changes nothing.
TEST_F(BacklightKeeperRunTest, OffWithoutOnChangesNothing) {
  WriteSetting(kScreenSaverKey, u"Mode", 2);
  SetBacklightKeeper(FALSE);
  SetBacklightKeeper(TRUE);
  SetBacklightKeeper(FALSE);
  WriteSetting(kScreenSaverKey, u"Mode", 4);
  SetBacklightKeeper(FALSE);
  EXPECT_EQ(ReadSetting(kScreenSaverKey, u"Mode"), 4u);
  EXPECT_EQ(ReadSetting(kBacklightKey, u"BatteryTimeout"), std::nullopt);
}

}  // namespace
