#include "app/AppFixture.h"

namespace {

using std::chrono::seconds;

class PlaybackTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_TRUE(Start(WriteBook("book.txt", 400)));
    ASSERT_TRUE(WaitForPagination());
  }
  static std::u16string LeftKey() { return headless::SoftKeyCaptions().front(); }
};

TEST_F(PlaybackTest, PageModeTurnsOnTheSixtyFirstSecondAndAPauseAddsItsSecondsPlusOne) {
  Command(IDM_PLAY_START);
  headless::AdvanceClock(seconds(60));
  EXPECT_EQ(Document()->currentPage, 0);
  headless::AdvanceClock(seconds(1));
  EXPECT_EQ(Document()->currentPage, 1);

  Command(IDM_PLAY_STOP);
  App().Playback.SetPause(2);
  Command(IDM_PLAY_START);
  headless::AdvanceClock(seconds(63));
  EXPECT_EQ(Document()->currentPage, 1);
  headless::AdvanceClock(seconds(1));
  EXPECT_EQ(Document()->currentPage, 2);
}

TEST_F(PlaybackTest, LeftSoftKeyPausesResumesAndStopRestoresOpen) {
  EXPECT_EQ(LeftKey(), u"Open");
  Command(IDM_PLAY_START);
  EXPECT_EQ(LeftKey(), u"Pause");
  headless::AdvanceClock(seconds(30));
  headless::PressSoftKey(0);
  EXPECT_EQ(LeftKey(), u"Resume");
  EXPECT_EQ(App().Playback.GetState(), PlaybackPaused);
  headless::AdvanceClock(seconds(100));
  EXPECT_EQ(Document()->currentPage, 0);
  headless::PressSoftKey(0);
  EXPECT_EQ(LeftKey(), u"Pause");
  headless::AdvanceClock(seconds(31));
  EXPECT_EQ(Document()->currentPage, 1);
  Command(IDM_PLAY_STOP);
  EXPECT_EQ(LeftKey(), u"Open");
  EXPECT_EQ(App().Playback.GetState(), PlaybackStopped);
}

TEST_F(PlaybackTest, WordModeHighlightsOneWordASecond) {
  Command(IDM_PLAY_BY_WORD);
  EXPECT_TRUE(MenuChecked(IDM_PLAY_BY_WORD));
  EXPECT_FALSE(MenuChecked(IDM_PLAY_BY_PAGE));
  Command(IDM_PLAY_START);
  EXPECT_EQ(App().MarkedLine, 0);
  int position = App().WordPosition;
  EXPECT_GT(position, 0);
  for (int second = 0; second < 3; ++second) {
    headless::AdvanceClock(seconds(1));
    EXPECT_EQ(App().MarkedLine, 0);
    EXPECT_GT(App().WordPosition, position);
    position = App().WordPosition;
  }
}

TEST_F(PlaybackTest, LineModeStartsOnLineZeroAndMovesOnAfterTheLastLine) {
  Command(IDM_PLAY_BY_LINE);
  Command(IDM_PLAY_START);
  EXPECT_EQ(App().MarkedLine, 0);
  const int lines = App().Screen.LineCount();
  headless::AdvanceClock(seconds(6) * (lines - 1));
  EXPECT_EQ(App().MarkedLine, lines - 1);
  EXPECT_EQ(Document()->currentPage, 0);
  headless::AdvanceClock(seconds(6));
  EXPECT_EQ(Document()->currentPage, 1);
  EXPECT_EQ(App().MarkedLine, 0);
}

TEST_F(PlaybackTest, SettingsDialogRefusesASpeedBelowOne) {
  headless::QueueInput({
      Key(VK_TBACK),
      Key(VK_TBACK),
      Text(u"0"),
      Key(VK_TSOFT1),
      Key(VK_TBACK),
      Text(u"30"),
      Key(VK_TSOFT1),
  });
  Command(IDM_PLAYBACK_SETTINGS);
  ASSERT_EQ(MessageBoxes().size(), 1U);
  EXPECT_EQ(MessageBoxes()[0].text, u"Incorrect value");
  EXPECT_EQ(App().Playback.GetPageTime(), 30000);
  EXPECT_EQ(headless::TopDialog(), nullptr);
}

}  // namespace
