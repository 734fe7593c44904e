// Playback timing on the headless device's virtual clock: a plain window receives the playback
// timer and asks CPlayBack for the action of each tick.
#include "reading/PlayBack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "platform/platform.h"
#include "support/DeviceFixture.h"

namespace {

struct Tick {
  // This is GetTickCount at dispatch. Run rewrites it relative to start_.
  DWORD time;  // milliseconds on the device clock
  int action;  // -1: a tick with no playback to ask
};

// This is the playback that TimerWindowProc asks on each tick. It is cleared whenever the playback
// is replaced or destroyed, so a late tick records -1 instead of calling into a freed object.
CPlayBack* ticking = nullptr;
// This collects every playback tick for the whole test. Run slices off the ticks added during its
// own advance.
std::vector<Tick> ticks;

LRESULT TimerWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only the playback timer id is recorded. Returning 0 keeps the timer message away from
  // DefWindowProcW.
  if (message == WM_TIMER && wParam == PlaybackTimerId) {
    ticks.push_back({GetTickCount(), ticking != nullptr ? ticking->OnTimer() : -1});
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class PlayBackTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = TimerWindowProc;
    windowClass.lpszClassName = u"PlaybackTestWindow";
    ASSERT_NE(RegisterClassW(&windowClass), 0);
    window_ =
        CreateWindowExW(0, u"PlaybackTestWindow", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    ticks.clear();
    Renew();
  }
  void TearDown() override {
    // The order matters here. The pointer is cleared first, then the playback is destroyed (which
    // kills its timer), and only then is the window destroyed.
    ticking = nullptr;
    playback_.reset();
    DestroyWindow(window_);
    DeviceTest::TearDown();
  }

  // A fresh playback on the test window; times count from now.
  CPlayBack& Renew() {
    // The pointer is cleared before the old playback is destroyed by the assignment below, so no
    // tick can reach it mid-destruction.
    ticking = nullptr;
    playback_ = std::make_unique<CPlayBack>();
    playback_->SetWindow(window_);
    ticking = playback_.get();
    start_ = GetTickCount();
    return *playback_;
  }
  void Restart() { start_ = GetTickCount(); }

  // Lets `ms` of virtual time pass; the ticks on the way, timed from the last Renew or Restart.
  std::vector<Tick> Run(int ms) {
    // Ticks recorded before this call belong to earlier runs, so only entries from this index on
    // are returned.
    const std::size_t from = ticks.size();
    headless::AdvanceClock(std::chrono::milliseconds(ms));
    std::vector<Tick> seen(ticks.begin() + static_cast<std::ptrdiff_t>(from), ticks.end());
    // DWORD subtraction is enough here, because every tick in the slice is later than start_.
    for (Tick& tick : seen) tick.time -= start_;
    return seen;
  }

  CPlayBack& playback() { return *playback_; }

  HWND window_ = nullptr;
  std::unique_ptr<CPlayBack> playback_;
  DWORD start_ = 0;
};

// The time of the first tick that asks for the next screen, or -1.
long NextScreenTime(const std::vector<Tick>& seen) {
  for (const Tick& tick : seen) {
    if (tick.action == PlaybackNextScreen) return static_cast<long>(tick.time);
  }
  return -1;
}

TEST_F(PlayBackTest, PageModeTimesTheScreenAndAdvancesOnThe61stTick) {
  EXPECT_EQ(playback().Start(), 1);
  EXPECT_EQ(playback().Start(), 0);  // already playing

  // One-second ticks against a 60-second screen: after 30 ticks the elapsed time is 30000, and
  // 30000 / 60000 gives progress 0.5.
  std::vector<Tick> seen = Run(30000);
  ASSERT_EQ(seen.size(), 30u);
  for (const Tick& tick : seen) EXPECT_EQ(tick.action, PlaybackProgress) << tick.time;
  EXPECT_DOUBLE_EQ(playback().GetProgress(), 0.5);

  seen = Run(30000);
  // At 60000 ms the progress is full, but the advance comes only on the following tick.
  EXPECT_EQ(NextScreenTime(seen), -1);
  EXPECT_DOUBLE_EQ(playback().GetProgress(), 1.0);

  seen = Run(1000);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].action, PlaybackNextScreen);
  // Advancing resets the elapsed time, so the new screen starts at progress 0.
  EXPECT_EQ(playback().GetElapsed(), 0);
  EXPECT_EQ(playback().GetProgress(), 0.0);
  EXPECT_EQ(playback().GetState(), PlaybackPlaying);
}

TEST_F(PlayBackTest, PauseBeforeAdvancingDelaysTheNextScreen) {
  struct Case {
    int pause;
    long nextScreenAt;
  } cases[] = {{0, 61000}, {2, 64000}, {5, 67000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pause);
    Renew().SetPause(c.pause);
    playback().Start();
    std::vector<Tick> seen = Run(60500);
    // Running from 60500 to 61500 yields exactly one tick, at 61000, which is the 61st tick. With
    // no pause it is already the next-screen tick.
    seen.push_back(Run(1000).back());
    EXPECT_EQ(playback().GetState(), c.pause > 0 ? PlaybackWaiting : PlaybackPlaying);
    // For a pause of 0, max(0, 61000 - 61500) is 0, so nothing more runs. For a pause of 2, the
    // run covers 2500 ms, up to 64000.
    const std::vector<Tick> rest = Run(std::max(0, static_cast<int>(c.nextScreenAt) - 61500));
    seen.insert(seen.end(), rest.begin(), rest.end());
    EXPECT_EQ(NextScreenTime(seen), c.nextScreenAt);
    EXPECT_EQ(playback().GetState(), PlaybackPlaying);
    EXPECT_EQ(playback().GetPauseCount(), 0);
    // The new screen is timed from the start again.
    seen = Run(1000);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].action, PlaybackProgress);
    EXPECT_EQ(playback().GetElapsed(), 1000);
  }
}

TEST_F(PlayBackTest, PausingDuringTheWaitResumesTheWait) {
  struct Case {
    int secondsWaited;
    int ticksLeft;
  } cases[] = {{0, 3}, {1, 2}, {2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secondsWaited);
    Renew().SetPause(2);
    playback().Start();
    // After the 61st tick starts the wait, secondsWaited more wait ticks pass. A pause of 2 needs
    // 3 wait ticks, so 3 - secondsWaited remain, which matches ticksLeft.
    Run(61000 + 1000 * c.secondsWaited);
    ASSERT_EQ(playback().GetState(), PlaybackWaiting);
    playback().Pause();
    EXPECT_EQ(playback().GetState(), PlaybackPaused);
    // While paused the timer does not fire at all, so ten seconds bring no ticks.
    EXPECT_TRUE(Run(10000).empty());

    // A return of 0 means resuming rather than a fresh start. The wait picks up with its count
    // kept.
    EXPECT_EQ(playback().Start(), 0);
    EXPECT_EQ(playback().GetState(), PlaybackWaiting);
    Restart();
    const std::vector<Tick> seen = Run(1000 * c.ticksLeft);
    EXPECT_EQ(NextScreenTime(seen), 1000L * c.ticksLeft);
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.ticksLeft));
  }
}

TEST_F(PlayBackTest, StopDuringTheWaitThenStartWaitsTheFullPause) {
  playback().SetPause(2);
  playback().Start();
  Run(62000);
  ASSERT_EQ(playback().GetPauseCount(), 1);

  playback().Stop();
  EXPECT_EQ(playback().GetState(), PlaybackStopped);
  // Stop clears the wait count and kills the timer, unlike Pause.
  EXPECT_EQ(playback().GetPauseCount(), 0);
  EXPECT_FALSE(playback().IsTimerActive());
  EXPECT_TRUE(Run(5000).empty());

  EXPECT_EQ(playback().Start(), 1);
  Restart();
  const std::vector<Tick> seen = Run(64000);
  // The fresh start runs a whole screen and then the whole wait: 61 ticks plus 3 wait ticks give
  // 64 ticks at 1000 ms, which is 64000.
  EXPECT_EQ(NextScreenTime(seen), 64000);
}

TEST_F(PlayBackTest, TimerPeriodFollowsModeAndSpeed) {
  struct Case {
    std::int32_t mode;
    std::int32_t perMinute;
    std::int32_t interval;
    int action;
  } cases[] = {
      {PlayByPage, 0, 1000, PlaybackProgress}, {PlayByWord, 60, 1000, PlaybackStep},
      {PlayByWord, 7, 8571, PlaybackStep},     {PlayByLine, 10, 6000, PlaybackStep},
      {PlayByLine, 7, 8571, PlaybackStep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.perMinute);
    CPlayBack& p = Renew();
    if (c.mode == PlayByWord) p.SetWordsPerMinute(c.perMinute);
    if (c.mode == PlayByLine) p.SetLinesPerMinute(c.perMinute);
    p.SetMode(c.mode);
    EXPECT_EQ(p.GetInterval(), c.interval);
    // Line mode has its timer already; starting sets it again from now.
    p.Start();
    Restart();
    // No tick may come one millisecond early, and exactly one must come at the interval.
    EXPECT_TRUE(Run(c.interval - 1).empty());
    const std::vector<Tick> seen = Run(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].action, c.action);
  }
}

TEST_F(PlayBackTest, LineModeRunsItsTimerEvenWhenStopped) {
  playback().SetMode(PlayByLine);
  EXPECT_TRUE(playback().IsTimerActive());
  EXPECT_EQ(playback().GetState(), PlaybackStopped);
  // Even while stopped, line mode ticks at the 6000 ms period of its default rate, and those ticks
  // ask for nothing.
  std::vector<Tick> seen = Run(6000);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].action, PlaybackIdle);

  // A new rate sets the timer again at once.
  playback().SetLinesPerMinute(20);
  Restart();
  seen = Run(3000);
  ASSERT_EQ(seen.size(), 1u);
  // The tick lands 3000 ms after the change. An unchanged 6000 ms timer would not have fired until
  // 6000.
  EXPECT_EQ(seen[0].time, 3000u);

  // Leaving line mode while stopped ends the idle ticks.
  playback().SetMode(PlayByPage);
  EXPECT_FALSE(playback().IsTimerActive());
  EXPECT_TRUE(Run(10000).empty());
}

TEST_F(PlayBackTest, ChangingModeWhilePlayingTakesTheNewPeriodAtOnce) {
  playback().SetMode(PlayByLine);
  playback().Start();
  playback().SetMode(PlayByPage);
  Restart();
  const std::vector<Tick> seen = Run(3000);
  ASSERT_EQ(seen.size(), 3u);
  for (const Tick& tick : seen) EXPECT_EQ(tick.action, PlaybackProgress);
  // Since switching to page mode, all three ticks have counted toward the screen time.
  EXPECT_EQ(playback().GetElapsed(), 3000);
}

TEST_F(PlayBackTest, PageTimeKeepsTheTimeSpentOnTheScreen) {
  playback().Start();
  Run(15000);
  EXPECT_DOUBLE_EQ(playback().GetProgress(), 0.25);
  playback().SetPageTime(30000);
  // The elapsed 15000 ms is kept, and only the screen length changes: 15000 / 30000 gives 0.5.
  EXPECT_DOUBLE_EQ(playback().GetProgress(), 0.5);
  // Resumed after a pause, page mode goes on where it stopped.
  playback().Pause();
  Run(5000);
  EXPECT_EQ(playback().Start(), 0);
  Run(15000);
  EXPECT_EQ(playback().GetElapsed(), 30000);
  // The 5 s pause counts on the clock but not toward the screen: 15000 + 5000 + 15000 ms brings
  // the elapsed time to 30000. The next tick, at 36000 from the start, advances because the
  // elapsed time has reached the screen length.
  EXPECT_EQ(NextScreenTime(Run(1000)), 36000);
}

TEST_F(PlayBackTest, SpeedValueFollowsTheMode) {
  // In page mode the speed value is whole seconds with the fraction dropped, so 45999 ms reads
  // back as 45.
  playback().SetPageTime(45999);
  playback().SetWordsPerMinute(120);
  playback().SetLinesPerMinute(12);
  // Rates and times below 1 are refused.
  playback().SetPageTime(0);
  playback().SetWordsPerMinute(0);
  playback().SetLinesPerMinute(-3);
  struct Case {
    std::int32_t mode;
    std::int32_t value;
  } cases[] = {{PlayByPage, 45}, {PlayByWord, 120}, {PlayByLine, 12}};
  for (const Case& c : cases) {
    playback().SetMode(c.mode);
    EXPECT_EQ(playback().GetSpeedValue(), c.value) << c.mode;
  }
}

TEST_F(PlayBackTest, DestroyingAPlayingPlaybackKillsItsTimer) {
  playback().Start();
  // Clearing the pointer first means a stray tick would still be recorded, as -1, so the check
  // below catches a timer left alive.
  ticking = nullptr;
  playback_.reset();
  EXPECT_TRUE(Run(5000).empty());
}

TEST_F(PlayBackTest, ProgressBarAlongTheRightEdge) {
  const COLORREF passed = GetSysColor(COLOR_ACTIVECAPTION);
  const COLORREF remaining = GetSysColor(COLOR_INACTIVECAPTION);
  const COLORREF white = RGB(255, 255, 255);
  struct Pixel {
    int x;
    int y;
    COLORREF colour;
  };
  struct Case {
    int secondsPlayed;
    std::vector<Pixel> pixels;
  } cases[] = {
      // A quarter of 4 seconds on a 105-pixel area: the first colour down to row 24.
      {1,
       {{17, 1, passed},
        {18, 24, passed},
        {17, 25, remaining},
        {18, 100, remaining},
        {17, 101, white},
        {19, 10, white},
        {16, 10, white},
        {17, 0, white}}},
      {0, {{17, 0, remaining}, {17, 50, remaining}, {18, 100, remaining}, {17, 101, white}}},
  };
  const RECT area{0, 0, 20, 105};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secondsPlayed);
    CPlayBack& p = Renew();
    p.SetPageTime(4000);
    p.Start();
    Run(1000 * c.secondsPlayed);

    // The drawing goes to a white memory bitmap the size of the area, so each pixel that
    // DrawProgress leaves untouched stays white.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, area.right, area.bottom);
    HGDIOBJ previousBitmap = SelectObject(dc, bitmap);
    HBRUSH background = CreateSolidBrush(white);
    FillRect(dc, &area, background);
    HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);
    p.DrawProgress(dc, area);
    // DrawProgress must leave the pen it found selected in the DC.
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
    for (const Pixel& pixel : c.pixels) {
      EXPECT_EQ(GetPixel(dc, pixel.x, pixel.y), pixel.colour) << pixel.x << "," << pixel.y;
    }
    // The original bitmap is selected back before deletion, because a bitmap still selected into a
    // DC cannot be deleted.
    SelectObject(dc, previousBitmap);
    DeleteObject(background);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
}

}  // namespace
