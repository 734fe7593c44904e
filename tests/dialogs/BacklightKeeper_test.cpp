// The backlight keeper: the device settings it overrides and the values it puts back.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "dialogs/BacklightKeeper.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "settings/SettingsKeys.h"
#include "support/DeviceFixture.h"
#include "support/RegistryValues.h"

namespace {

// Registry values before the switch-on and those expected after the switch-off. A missing value is
// written as none.
struct Case {
  const char* name;
  std::optional<DWORD> timeoutBefore;  // none: the value is missing
  std::optional<DWORD> modeBefore;
  std::optional<DWORD> timeoutAfterOff;  // none: the value is missing again
  std::optional<DWORD> modeAfterOff;
};

// Each Case is one test run. Values absent from the Case are not written before the switch-on.
class BacklightKeeperTest : public DeviceTest, public ::testing::WithParamInterface<Case> {};

TEST_P(BacklightKeeperTest, KeepsTheDisplayLitAndPutsBackWhatItRead) {
  const Case& c = GetParam();
  if (c.timeoutBefore) WriteSetting(kBacklightKey, u"BatteryTimeout", *c.timeoutBefore);
  if (c.modeBefore) WriteSetting(kScreenSaverKey, u"Mode", *c.modeBefore);

  // Whatever was read, switching on sets the timeout to KeepOnTimeout and the screen saver Mode to
  // 1.
  SetBacklightKeeper(TRUE);
  EXPECT_EQ(ReadSetting(kBacklightKey, u"BatteryTimeout"), KeepOnTimeout);
  EXPECT_EQ(ReadSetting(kScreenSaverKey, u"Mode"), 1u);

  SetBacklightKeeper(FALSE);
  EXPECT_EQ(ReadSetting(kBacklightKey, u"BatteryTimeout"), c.timeoutAfterOff);
  EXPECT_EQ(ReadSetting(kScreenSaverKey, u"Mode"), c.modeAfterOff);
}

// If the timeout read is already KeepOnTimeout (left by a keeper that never switched off), the
// switch-off writes RestoreFallbackTimeout instead. A saved zero is put back as a value, not
// treated as missing.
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

// The second switch-on reads 60 rather than reusing the 30 saved by the first, so 60 comes back.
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
  // A switch-off before any switch-on leaves Mode at 2. After a full on/off, a second switch-off
  // keeps the user's later 4, and the never-written timeout is missing again.
  WriteSetting(kScreenSaverKey, u"Mode", 2);
  SetBacklightKeeper(FALSE);
  SetBacklightKeeper(TRUE);
  SetBacklightKeeper(FALSE);
  WriteSetting(kScreenSaverKey, u"Mode", 4);
  SetBacklightKeeper(FALSE);
  EXPECT_EQ(ReadSetting(kScreenSaverKey, u"Mode"), 4u);
  EXPECT_EQ(ReadSetting(kBacklightKey, u"BatteryTimeout"), std::nullopt);
}

// The id of a process that has ended.
DWORD EndedProcess() {
  // The child exits at once and the parent reaps it, so the returned id no longer names a running
  // process.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return static_cast<DWORD>(child);
}

// A viewer killed with "Backlight On" never switched it off: the next start puts the device's own
// values back, unless that viewer still runs or the user has set the value since.
TEST_F(BacklightKeeperRunTest, AStartAfterAKillPutsTheDevicesValuesBack) {
  // Owner decides the outcome: an ended process means the device's values are restored and the
  // record dropped, while a running one means everything is left as it is. A timeout the user set
  // since the switch-on is kept.
  const struct {
    const char* name;
    std::optional<DWORD> timeoutBefore;
    bool ownerRuns;
    std::optional<DWORD> timeoutSetMeanwhile;
    std::optional<DWORD> timeoutAfter;
    DWORD modeAfter;
  } cases[] = {
      {"killed", 30, false, std::nullopt, 30, 3},
      {"killed, the value was missing", std::nullopt, false, std::nullopt, std::nullopt, 3},
      {"the keeping viewer still runs", 30, true, std::nullopt, KeepOnTimeout, 1},
      {"the user set the value since", 30, false, 45, 45, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.timeoutBefore) {
      WriteSetting(kBacklightKey, u"BatteryTimeout", *c.timeoutBefore);
    } else {
      // The cases share one registry, so the previous case's timeout is deleted here to make it
      // really missing.
      HKEY key = nullptr;
      ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kBacklightKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                ERROR_SUCCESS);
      RegDeleteValueW(key, u"BatteryTimeout");
      RegCloseKey(key);
    }
    WriteSetting(kScreenSaverKey, u"Mode", 3);
    SetBacklightKeeper(TRUE);
    // Overwrites the record's owner. getppid stands for a keeping viewer that still runs;
    // EndedProcess stands for one that was killed.
    WriteSetting(kBacklightRecordKey, u"Owner", c.ownerRuns ? static_cast<DWORD>(getppid()) : EndedProcess());
    if (c.timeoutSetMeanwhile) WriteSetting(kBacklightKey, u"BatteryTimeout", *c.timeoutSetMeanwhile);

    RecoverBacklightKeeper();
    EXPECT_EQ(ReadSetting(kBacklightKey, u"BatteryTimeout"), c.timeoutAfter);
    EXPECT_EQ(ReadSetting(kScreenSaverKey, u"Mode"), c.modeAfter);
    // The record survives only when its owner still runs.
    EXPECT_EQ(ReadSetting(kBacklightRecordKey, u"Owner").has_value(), c.ownerRuns);
    if (c.ownerRuns) {
      SetBacklightKeeper(FALSE);
      // The running owner's own switch-off then restores the value read at its switch-on.
      EXPECT_EQ(ReadSetting(kBacklightKey, u"BatteryTimeout"), c.timeoutBefore);
    }
  }
}

// The record lives only while the keeper is on.
TEST_F(BacklightKeeperRunTest, TheRecordIsGoneAfterOff) {
  // While on, the record holds the timeout read and the current process id as Owner. The
  // switch-off removes all three record values.
  WriteSetting(kBacklightKey, u"BatteryTimeout", 30);
  SetBacklightKeeper(TRUE);
  EXPECT_EQ(ReadSetting(kBacklightRecordKey, u"BatteryTimeout"), 30u);
  EXPECT_EQ(ReadSetting(kBacklightRecordKey, u"Owner"), GetCurrentProcessId());
  SetBacklightKeeper(FALSE);
  for (const WCHAR* name : {u"BatteryTimeout", u"Mode", u"Owner"}) {
    EXPECT_EQ(ReadSetting(kBacklightRecordKey, name), std::nullopt);
  }
}

}  // namespace
