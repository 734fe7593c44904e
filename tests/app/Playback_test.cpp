#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

  // Looks for `text` from the next screen on, as Find Next does, and lets the search finish.
  static void SearchFor(std::u16string_view text) {
    text.copy(App().SearchText, SearchTextCapacity - 1);
    App().SearchText[text.size()] = u'\0';
    Command(IDM_FIND_NEXT);
    for (int i = 0; i < 100000 && App().SearchRunning(); ++i) headless::AdvanceClock(std::chrono::milliseconds(10));
    ASSERT_FALSE(App().SearchRunning());
  }

  // Back to the first screen with playback stopped in page mode, without a pause.
  static void Reset() {
    Command(IDM_PLAY_STOP);
    Command(IDM_PLAY_BY_PAGE);
    App().Playback.SetPause(0);
    Command(IDM_FIRST_PAGE);
    MessageBoxes().clear();
  }
};

// After a search the left soft key still pauses or resumes playback that runs or is paused, and
// says so; only without playback does it offer the search's next step.
TEST_F(PlaybackTest, ASearchLeavesTheLeftKeyToPlayback) {
  struct Case {
    const char* what;
    std::vector<UINT> playback;  // commands before the search
    std::u16string_view search;
    std::u16string key;            // the left key's caption after the search
    std::int32_t stateAfterPress;  // playback's state once that key is pressed
  };
  const Case cases[] = {
      {"playing, found", {IDM_PLAY_START}, u"line 200 of", u"Pause", PlaybackPaused},
      {"playing, not found", {IDM_PLAY_START}, u"no such words", u"Pause", PlaybackPaused},
      {"paused, found", {IDM_PLAY_START, IDM_PLAY_PAUSE}, u"line 200 of", u"Resume", PlaybackPlaying},
      {"paused, not found", {IDM_PLAY_START, IDM_PLAY_PAUSE}, u"no such words", u"Resume", PlaybackPlaying},
      {"stopped, found", {}, u"line 200 of", u"Find Next", PlaybackStopped},
      {"stopped, not found", {}, u"no such words", u"Open", PlaybackStopped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    for (UINT command : c.playback) Command(command);
    ASSERT_NO_FATAL_FAILURE(SearchFor(c.search));
    const bool found = c.search != u"no such words";
    EXPECT_EQ(MessageBoxes().empty(), found);
    if (!found) {
      EXPECT_EQ(MessageBoxes().back().text, u"Searched text has not been found!");
    }
    EXPECT_EQ(LeftKey(), c.key);
    if (c.key == u"Find Next" || c.key == u"Open") continue;
    headless::PressSoftKey(0);
    EXPECT_EQ(App().Playback.GetState(), c.stateAfterPress);
  }
}

// A screen the reader turns to while playback runs by page gets the whole page time: the next
// automatic turn comes 61 seconds after the turn by hand, however long the screen before had been
// shown, and a wait before advancing ends with the screen it waited to leave.
TEST_F(PlaybackTest, TurningAScreenByHandGivesItTheWholePageTime) {
  struct Case {
    const char* what;
    std::function<void()> turn;
    int pause;      // seconds before advancing
    int playedFor;  // seconds of playback before the turn
  };
  const auto key = [](UINT vk) { return [vk] { headless::PressKey(vk); }; };
  const Case cases[] = {
      {"Right", key(VK_RIGHT), 0, 40},
      {"3", key('3'), 0, 59},
      {"Left", key(VK_LEFT), 0, 40},
      {"Down past the last line",
       [] {
         for (int i = 0; i <= App().Screen.LineCount(); ++i) headless::PressKey(VK_DOWN);
       },
       0, 30},
      {"Next Page", [] { Command(IDM_NEXT_PAGE); }, 0, 40},
      {"First Page", [] { Command(IDM_FIRST_PAGE); }, 0, 40},
      {"a search that finds a later screen", [] { ASSERT_NO_FATAL_FAILURE(SearchFor(u"line 300 of")); }, 0, 40},
      {"Right during the wait before advancing", key(VK_RIGHT), 3, 62},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    Command(IDM_NEXT_PAGE);
    Command(IDM_NEXT_PAGE);
    App().Playback.SetPause(c.pause);
    Command(IDM_PLAY_START);
    headless::AdvanceClock(seconds(c.playedFor));
    ASSERT_EQ(Document()->currentPage, 2);
    if (c.pause > 0) {
      ASSERT_EQ(App().Playback.GetState(), PlaybackWaiting);
    }
    c.turn();
    const int turnedTo = Document()->currentPage;
    ASSERT_NE(turnedTo, 2);
    EXPECT_EQ(App().Playback.GetState(), PlaybackPlaying);
    EXPECT_EQ(App().Playback.GetElapsed(), 0);
    EXPECT_EQ(App().Playback.GetProgress(), 0.0);
    EXPECT_EQ(LeftKey(), u"Pause");
    headless::AdvanceClock(seconds(60));
    EXPECT_EQ(Document()->currentPage, turnedTo);
    // The 61st second turns the page; a pause then waits its seconds and one more.
    headless::AdvanceClock(seconds(1 + (c.pause > 0 ? c.pause + 1 : 0)));
    EXPECT_EQ(Document()->currentPage, turnedTo + 1);
  }
}

// Word and line playback go on from the top of a screen the reader turns to, its first word or
// line highlighted at once, and take their whole step before the next one. Paused playback
// resumes there too.
TEST_F(PlaybackTest, TurningAScreenByHandRestartsWordAndLinePlaybackAtItsTop) {
  struct Case {
    const char* what;
    UINT mode;
    bool paused;
    int stepSeconds;
  };
  for (const Case& c :
       {Case{"by word", IDM_PLAY_BY_WORD, false, 1}, Case{"by line", IDM_PLAY_BY_LINE, false, 6},
        Case{"by word, paused", IDM_PLAY_BY_WORD, true, 1}, Case{"by line, paused", IDM_PLAY_BY_LINE, true, 6}}) {
    SCOPED_TRACE(c.what);
    Reset();
    Command(c.mode);
    Command(IDM_PLAY_START);
    // Well into the screen: the third line.
    headless::AdvanceClock(seconds(12));
    ASSERT_GT(App().MarkedLine, 0);
    if (c.paused) Command(IDM_PLAY_PAUSE);
    headless::PressKey(VK_RIGHT);
    ASSERT_EQ(Document()->currentPage, 1);
    EXPECT_EQ(App().MarkedLine, 0);
    if (c.mode == IDM_PLAY_BY_WORD) {
      const int firstWordEnd = App().WordPosition;
      EXPECT_GT(firstWordEnd, 0);
      if (c.paused) Command(IDM_PLAY_START);
      headless::AdvanceClock(seconds(c.stepSeconds) - std::chrono::milliseconds(1));
      EXPECT_EQ(App().WordPosition, firstWordEnd);
      headless::AdvanceClock(std::chrono::milliseconds(1));
      EXPECT_GT(App().WordPosition, firstWordEnd);
      EXPECT_EQ(App().MarkedLine, 0);
    } else {
      if (c.paused) Command(IDM_PLAY_START);
      headless::AdvanceClock(seconds(c.stepSeconds) - std::chrono::milliseconds(1));
      EXPECT_EQ(App().MarkedLine, 0);
      headless::AdvanceClock(std::chrono::milliseconds(1));
      EXPECT_EQ(App().MarkedLine, 1);
    }
    EXPECT_EQ(Document()->currentPage, 1);
  }
}

// On the last screen playback ends once that screen is read, as Stop ends it, in every mode and
// after the pause before advancing; it does not go over the last screen again.
TEST_F(PlaybackTest, PlaybackStopsOnceTheLastScreenIsRead) {
  struct Case {
    const char* what;
    UINT mode;
    int pause;
  };
  const Case cases[] = {
      {"by page", IDM_PLAY_BY_PAGE, 0},
      {"by page with a pause", IDM_PLAY_BY_PAGE, 2},
      {"by word", IDM_PLAY_BY_WORD, 0},
      {"by line", IDM_PLAY_BY_LINE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    Command(IDM_LAST_PAGE);
    const int last = Document()->currentPage;
    ASSERT_EQ(last, Document()->pageCount - 1);
    Command(c.mode);
    App().Playback.SetPause(c.pause);
    // When the screen is used up: the 61st second by page (then the pause and one second more),
    // the step after the last word or line.
    int endSeconds = 61 + (c.pause > 0 ? c.pause + 1 : 0);
    if (c.mode == IDM_PLAY_BY_LINE) endSeconds = 6 * App().Screen.LineCount();
    if (c.mode == IDM_PLAY_BY_WORD) {
      CFormatedText& screen = App().Screen;
      int line = 0;
      int position = 0;
      for (endSeconds = 0; screen.MarkNextWord(line, position); ++endSeconds) {
      }
      screen.ClearMarks(-1);
    }
    Command(IDM_PLAY_START);
    headless::AdvanceClock(seconds(endSeconds - 1));
    EXPECT_NE(App().Playback.GetState(), PlaybackStopped);
    headless::AdvanceClock(seconds(1));
    EXPECT_EQ(App().Playback.GetState(), PlaybackStopped);
    EXPECT_EQ(LeftKey(), u"Open");
    EXPECT_FALSE(App().Playback.IsTimerActive());
    EXPECT_EQ(Document()->currentPage, last);
    // Nothing starts over afterwards.
    headless::AdvanceClock(seconds(120));
    EXPECT_EQ(App().Playback.GetState(), PlaybackStopped);
    EXPECT_EQ(App().Playback.GetElapsed(), 0);
    EXPECT_EQ(Document()->currentPage, last);
  }
}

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
      // The speed opens selected: Back erases it.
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
