// The --keys script: key names, typed text and waits become input steps; an unknown item is
// refused with its name.
#include "app/KeyScript.h"

#include <gtest/gtest.h>

#include "platform/messages.h"

namespace {

using namespace std::chrono_literals;

// One script item and the one step it must parse into: its key code (0 when it has none), the text
// it types, the duration in its advance field, and whether it carries a wait condition.
struct StepCase {
  const char* item;
  UINT key;
  std::u16string text;
  DeviceClock::Duration advance;
  bool waits;  // has a condition
};

class KeyScriptStepTest : public ::testing::TestWithParam<StepCase> {};

// Each item is parsed alone, so exactly one step must come back. Every field is compared, and no
// item in the table may carry an action, which only the Ctrl items below produce.
TEST_P(KeyScriptStepTest, ItemBecomesOneStep) {
  const StepCase& c = GetParam();
  std::string error;
  const auto steps = ParseKeyScript(c.item, error);
  ASSERT_TRUE(steps) << error;
  ASSERT_EQ(steps->size(), 1U);
  const InputStep& step = steps->front();
  EXPECT_EQ(step.key, c.key);
  EXPECT_EQ(step.text, c.text);
  EXPECT_EQ(step.advance, c.advance);
  EXPECT_EQ(step.until != nullptr, c.waits);
  EXPECT_EQ(step.action, nullptr);
}

// The cases show that key names ignore case and that Esc and Backspace give the same key. PageUp
// and PageDown give Left and Right, and underscores in text= become spaces. Waits count in ms, s
// or m up to exactly one day: 1440m and 86400000ms both equal 24h.
INSTANTIATE_TEST_SUITE_P(
    Items, KeyScriptStepTest,
    ::testing::Values(StepCase{"Left", VK_LEFT, u"", 0ms, false}, StepCase{"right", VK_RIGHT, u"", 0ms, false},
                      StepCase{"UP", VK_UP, u"", 0ms, false}, StepCase{"Down", VK_DOWN, u"", 0ms, false},
                      StepCase{"0", '0', u"", 0ms, false}, StepCase{"9", '9', u"", 0ms, false},
                      StepCase{"*", VK_TSTAR, u"", 0ms, false}, StepCase{"#", VK_TPOUND, u"", 0ms, false},
                      StepCase{"F1", VK_TSOFT1, u"", 0ms, false}, StepCase{"f2", VK_TSOFT2, u"", 0ms, false},
                      StepCase{"Esc", VK_TBACK, u"", 0ms, false}, StepCase{"Backspace", VK_TBACK, u"", 0ms, false},
                      StepCase{"Enter", VK_RETURN, u"", 0ms, false}, StepCase{"PageUp", VK_LEFT, u"", 0ms, false},
                      StepCase{"PageDown", VK_RIGHT, u"", 0ms, false},
                      StepCase{"text=Two_Words", 0, u"Two Words", 0ms, false},
                      StepCase{"wait=500ms", 0, u"", 500ms, false}, StepCase{"wait=61s", 0, u"", 61s, false},
                      StepCase{"WAIT=2m", 0, u"", 2min, false}, StepCase{"wait=0s", 0, u"", 0ms, false},
                      StepCase{"wait=1440m", 0, u"", 24h, false}, StepCase{"wait=86400000ms", 0, u"", 24h, false},
                      StepCase{"wait=Pagination", 0, u"", 0ms, true}, StepCase{"wait=search", 0, u"", 0ms, true},
                      StepCase{"wait=screen", 0, u"", 0ms, true}));

// Control goes down with the key and up in a later step, once the key has been taken; what that
// does is seen through the viewer's accelerators.
TEST(KeyScript, ControlLetterPressesAndLaterReleases) {
  // Each Ctrl item gives two action steps with no key code; only their count and their actions are
  // checked.
  for (const char* item : {"Ctrl+A", "ctrl+z"}) {
    std::string error;
    const auto steps = ParseKeyScript(item, error);
    ASSERT_TRUE(steps) << error;
    ASSERT_EQ(steps->size(), 2U) << item;
    for (const InputStep& step : *steps) {
      EXPECT_EQ(step.key, 0U) << item;
      EXPECT_NE(step.action, nullptr) << item;
    }
  }
}

TEST(KeyScript, ItemsAreSeparatedByCommasAndWhiteSpace) {
  std::string error;
  // Doubled commas give no empty item, and tabs, newlines and spaces separate items like commas,
  // so this string yields five steps.
  const auto steps = ParseKeyScript(" Left,,Right\tUp\nwait=1s , text=a ", error);
  ASSERT_TRUE(steps) << error;
  ASSERT_EQ(steps->size(), 5U);
  EXPECT_EQ((*steps)[0].key, VK_LEFT);
  EXPECT_EQ((*steps)[1].key, VK_RIGHT);
  EXPECT_EQ((*steps)[2].key, VK_UP);
  EXPECT_EQ((*steps)[3].advance, 1s);
  EXPECT_EQ((*steps)[4].text, u"a");

  // An empty script parses to no steps rather than failing.
  const auto none = ParseKeyScript("", error);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(KeyScript, UnknownItemIsRefusedByName) {
  // The overflow cases go past the signed 64-bit millisecond limit. For example, 153722867280913
  // minutes times 60000 is about 9.2233720368547800e18, just above 9223372036854775807. Likewise
  // 9223372036854776 seconds times 1000 passes it.
  const char* const refused[] = {"Bogus", "F4", "10", "Ctrl+1", "Ctrl+AB", "Alt+A", "wait=5h", "wait=", "wait=-1s",
                                 "wait=s", "text=", "wait=later",
                                 // Longer than a day, and counts whose milliseconds overflow.
                                 "wait=1441m", "wait=86401s", "wait=86400001ms", "wait=9223372036854775807m",
                                 "wait=153722867280913m", "wait=9223372036854776s", "wait=99999999999999999999s"};
  for (const char* item : refused) {
    std::string error;
    // The bad item sits between two valid ones, so one bad item must fail the whole script, and
    // the error must quote that item.
    const std::string script = std::string("Left,") + item + ",Right";
    EXPECT_FALSE(ParseKeyScript(script, error)) << item;
    EXPECT_NE(error.find(std::string("\"") + item + "\""), std::string::npos) << error;
  }
}

}  // namespace
