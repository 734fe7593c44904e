// The Playback Settings dialog driven by keys on the headless device.
#include "dialogs/PlaybackSettingsDialog.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/headless/HeadlessShell.h"
#include "platform/headless/InputScript.h"
#include "platform/platform.h"
#include "reading/PlayBack.h"
#include "resources/ResourceIds.h"
#include "resources/Resources.h"
#include "support/DeviceFixture.h"

namespace {

using Controls = std::vector<headless::DialogControlInfo>;

std::u16string TextOf(const Controls& controls, UINT id) {
  for (const auto& control : controls) {
    if (control.id == static_cast<int>(id)) return control.text;
  }
  return u"<none>";
}

InputStep Press(UINT key) {
  InputStep step;
  step.key = key;
  return step;
}
InputStep Type(std::u16string text) {
  InputStep step;
  step.text = std::move(text);
  return step;
}

class PlaybackSettingsDialogTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    RegisterResources(nullptr, &ViewerResources());
    Boxes().clear();
  }

  // Runs the dialog with `steps` after taking its controls as it first shows them.
  INT_PTR Run(CPlayBack& playback, std::vector<InputStep> steps) {
    shown_.clear();
    InputStep first;
    first.until = [this] {
      if (headless::TopDialog() == nullptr) return false;
      shown_ = headless::DialogControls();
      title_ = headless::TitleText();
      captions_ = headless::SoftKeyCaptions();
      return true;
    };
    steps.insert(steps.begin(), std::move(first));
    headless::QueueInput(std::move(steps));
    return ShowPlaybackSettings(nullptr, nullptr, &playback);
  }

  std::vector<RecordedMessageBox>& Boxes() { return headless::Backend().MessageBoxes(); }

  Controls shown_;
  std::u16string title_;
  std::vector<std::u16string> captions_;
};

TEST_F(PlaybackSettingsDialogTest, ShowsAndAppliesTheSpeedOfTheMode) {
  struct Case {
    std::int32_t mode;
    std::u16string unit;
    std::u16string shownSpeed;
    std::u16string speed;
    std::optional<std::u16string> pause;  // typed into the erased pause box, when given
    std::int32_t speedValue;
    std::int32_t interval;
    std::int32_t pauseAfter;
  } cases[] = {
      {PlayByPage, u"Seconds Per Page", u"60", u"45", std::nullopt, 45, 1000, 4},
      {PlayByWord, u"Words Per Minute", u"60", u"7", u"2", 7, 8571, 2},
      {PlayByLine, u"Lines Per Minute", u"10", u"12", u"", 12, 5000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    CPlayBack playback;
    playback.SetMode(c.mode);
    playback.SetPause(4);
    // The dialog selects the text of each box it gives the focus to: typing replaces it, and Back
    // erases it (once only: Back in an empty box leaves the dialog).
    std::vector<InputStep> steps{Type(c.speed)};
    if (c.pause) {
      steps.push_back(Press(VK_DOWN));
      steps.push_back(c.pause->empty() ? Press(VK_TBACK) : Type(*c.pause));
    }
    steps.push_back(Press(VK_TSOFT1));
    EXPECT_EQ(Run(playback, std::move(steps)), IDOK);

    EXPECT_EQ(title_, u"Playback Settings");
    EXPECT_EQ(captions_, (std::vector<std::u16string>{u"Done", u"Cancel"}));
    EXPECT_EQ(TextOf(shown_, IDC_SPEED_UNIT), c.unit);
    EXPECT_EQ(TextOf(shown_, IDC_SPEED), c.shownSpeed);
    EXPECT_EQ(TextOf(shown_, IDC_PAUSE), u"4");
    EXPECT_EQ(playback.GetSpeedValue(), c.speedValue);
    EXPECT_EQ(playback.GetInterval(), c.interval);
    EXPECT_EQ(playback.GetPause(), c.pauseAfter);
    EXPECT_EQ(playback.GetMode(), c.mode);
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(PlaybackSettingsDialogTest, RefusesValuesOutOfRangeAndStaysOpen) {
  struct Case {
    std::u16string speed;
    const char16_t* pause;  // put into the pause box directly, since a minus sign cannot be typed
    std::u16string message;
    std::int32_t wordsPerMinute;
  } cases[] = {
      {u"0", nullptr, u"Incorrect value", 60},
      {u"", nullptr, u"Incorrect value", 60},
      // The speed entered with a refused pause is already applied.
      {u"30", u"-1", u"Incorrect pause time value", 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.message.begin(), c.message.end()) + " for " +
                 std::string(c.speed.begin(), c.speed.end()));
    Boxes().clear();
    CPlayBack playback;
    playback.SetMode(PlayByWord);
    playback.SetPause(4);
    std::vector<InputStep> steps{c.speed.empty() ? Press(VK_TBACK) : Type(c.speed)};
    if (c.pause != nullptr) {
      steps.back().action = [pause = c.pause] { SetDlgItemTextW(headless::TopDialog(), IDC_PAUSE, pause); };
    }
    steps.push_back(Press(VK_TSOFT1));
    // The dialog stays open after the message; Cancel ends it.
    steps.push_back(Press(VK_TSOFT2));
    EXPECT_EQ(Run(playback, std::move(steps)), IDCANCEL);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, c.message);
    EXPECT_EQ(Boxes()[0].caption, u"Error");
    EXPECT_EQ(Boxes()[0].type, MB_ICONERROR);
    EXPECT_EQ(playback.GetWordsPerMinute(), c.wordsPerMinute);
    EXPECT_EQ(playback.GetPause(), 4);
  }
}

TEST_F(PlaybackSettingsDialogTest, CancelChangesNothing) {
  CPlayBack playback;
  EXPECT_EQ(Run(playback, {Type(u"5"), Press(VK_DOWN), Type(u"7"), Press(VK_TSOFT2)}), IDCANCEL);
  EXPECT_EQ(playback.GetPageTime(), 60000);
  EXPECT_EQ(playback.GetPause(), 0);
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
