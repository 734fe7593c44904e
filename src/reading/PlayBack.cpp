/*
 * Runs automatic reading as a small state machine (stopped, paused, playing, waiting), driven by
 * one window timer whose period depends on the state and the mode. Start, Pause, Stop and
 * RestartScreen move between states and set or kill that timer, and the speed setters work out the
 * tick interval. OnTimer turns each tick into an action code, handing over to BeginAdvance when a
 * page's time is used up and to PauseTick for each second of the wait before advancing.
 * timerActive_ records whether the last SetTimer succeeded, and DrawProgress paints progress_.
 */
#include "reading/PlayBack.h"

#include <cstdint>

#include "platform/Scoped.h"
#include "platform/colors.h"
#include "platform/gdi.h"
#include "platform/window.h"

namespace {

// The timer period while waiting before advancing: the wait is counted in seconds.
constexpr std::int32_t kWaitPeriod = 1000;
// Page mode ticks at this period and adds it to elapsed_, so progress moves in one-second steps.
constexpr std::int32_t kPageInterval = 1000;
// Word and line intervals are this divided by the per-minute speed: 60 words per minute gives 1000
// ms, 10 lines per minute gives 6000 ms.
constexpr std::int32_t kMillisecondsPerMinute = 60000;

}  // namespace

CPlayBack::~CPlayBack() {
  if (timerActive_) KillTimer(window_, PlaybackTimerId);
}

void CPlayBack::SetPlaybackTimer(std::int32_t period) {
  // timerActive_ is false both without a window and when SetTimer returns 0, so the destructor
  // kills only a timer that was set.
  timerActive_ = window_ != nullptr && SetTimer(window_, PlaybackTimerId, static_cast<UINT>(period), nullptr) != 0;
}

void CPlayBack::KillPlaybackTimer() {
  if (window_ != nullptr) KillTimer(window_, PlaybackTimerId);
  timerActive_ = false;
}

void CPlayBack::ResetLineTimer() {
  if (mode_ != PlayByLine) return;
  KillPlaybackTimer();
  SetPlaybackTimer(state_ == PlaybackWaiting ? kWaitPeriod : interval_);
}

// Fraction of the page time used: 15000 of 60000 ms gives 0.25; SetPageTime refuses values below
// 1, so the divisor is never zero.
double CPlayBack::ProgressOf(std::int32_t elapsed) const { return static_cast<double>(elapsed) / pageTime_; }

int CPlayBack::Start() {
  switch (state_) {
    case PlaybackStopped:
      elapsed_ = 0;
      SetPlaybackTimer(interval_);
      progress_ = 0.0;
      state_ = PlaybackPlaying;
      return 1;
    case PlaybackPaused:
      // Resuming a paused wait goes back to one-second ticks; Pause left pauseCount_ as it was, so
      // the wait carries on where it stopped.
      if (pausedWhileWaiting_) {
        SetPlaybackTimer(kWaitPeriod);
        state_ = PlaybackWaiting;
      } else {
        SetPlaybackTimer(interval_);
        state_ = PlaybackPlaying;
      }
      pausedWhileWaiting_ = false;
      return 0;
    case PlaybackWaiting:
      // Already on its way to the next screen: the wait goes on.
      return 0;
    // Playing, or any other value: only the state is set, and the timer is left as it is.
    default:
      state_ = PlaybackPlaying;
      return 0;
  }
}

void CPlayBack::Pause() {
  // The timer is killed and the wait remembered only when playback is running or waiting; any
  // other state just becomes paused.
  if (state_ == PlaybackPlaying || state_ == PlaybackWaiting) {
    KillPlaybackTimer();
    pausedWhileWaiting_ = state_ == PlaybackWaiting;
  }
  state_ = PlaybackPaused;
}

void CPlayBack::Stop() {
  KillPlaybackTimer();
  progress_ = 0.0;
  elapsed_ = 0;
  pauseCount_ = 0;
  pausedWhileWaiting_ = false;
  state_ = PlaybackStopped;
}

void CPlayBack::SetMode(std::int32_t mode) {
  mode_ = mode;
  switch (mode_) {
    case PlayByPage:
      interval_ = kPageInterval;
      progress_ = ProgressOf(elapsed_);
      break;
    case PlayByWord:
      // Integer division: 60 words per minute gives 1000 ms, 7 gives 8571 ms.
      interval_ = kMillisecondsPerMinute / wordsPerMinute_;
      break;
    case PlayByLine:
      interval_ = kMillisecondsPerMinute / linesPerMinute_;
      // Line mode re-arms its timer itself and skips the tail below.
      ResetLineTimer();
      return;
    default:
      // An unknown mode is stored but changes neither the interval nor the timer.
      return;
  }
  // Leaving line mode: a running timer takes the new period at once, and the timer that line mode
  // kept while stopped or paused goes.
  if (!timerActive_) return;
  if (state_ == PlaybackPlaying) {
    SetPlaybackTimer(interval_);
  } else if (state_ != PlaybackWaiting) {
    // A waiting playback keeps its one-second wait timer.
    KillPlaybackTimer();
  }
}

void CPlayBack::SetPageTime(std::int32_t milliseconds) {
  if (milliseconds < 1) return;
  interval_ = kPageInterval;
  pageTime_ = milliseconds;
  // Progress is measured against the new length: 15000 ms elapsed of a new 30000 ms page gives
  // 0.5.
  progress_ = ProgressOf(elapsed_);
  ResetLineTimer();
}

void CPlayBack::SetWordsPerMinute(std::int32_t value) {
  if (value < 1) return;
  progress_ = 0.0;
  wordsPerMinute_ = value;
  interval_ = kMillisecondsPerMinute / value;
  ResetLineTimer();
}

void CPlayBack::SetLinesPerMinute(std::int32_t value) {
  if (value < 1) return;
  progress_ = 0.0;
  linesPerMinute_ = value;
  interval_ = kMillisecondsPerMinute / value;
  ResetLineTimer();
}

std::int32_t CPlayBack::GetSpeedValue() const {
  switch (mode_) {
    case PlayByWord:
      return wordsPerMinute_;
    case PlayByLine:
      return linesPerMinute_;
    default:
      // Whole seconds, truncated: a page time of 90500 ms shows as 90.
      return pageTime_ / 1000;
  }
}

int CPlayBack::OnTimer() {
  if (state_ == PlaybackWaiting) return PauseTick();
  if (state_ != PlaybackPlaying) return PlaybackIdle;
  // Word and line modes step once on every tick; only page mode counts time.
  if (mode_ != PlayByPage) return PlaybackStep;
  // Summed in 64 bits: a page time near the 32-bit limit must not wrap.
  const std::int64_t t = static_cast<std::int64_t>(elapsed_) + interval_;
  // With a 60000 ms page and 1000 ms ticks, the 60th tick reaches exactly 60000 and shows full
  // progress; the 61st goes past it and ends the screen.
  if (t > pageTime_) {
    elapsed_ = 0;
    progress_ = 0.0;
    return BeginAdvance();
  }
  elapsed_ = static_cast<std::int32_t>(t);
  progress_ = ProgressOf(elapsed_);
  return PlaybackProgress;
}

int CPlayBack::BeginAdvance() {
  // With no wait, the timer keeps its period and the caller shows the next screen at once.
  if (pause_ < 1) return PlaybackNextScreen;
  state_ = PlaybackWaiting;
  KillPlaybackTimer();
  SetPlaybackTimer(kWaitPeriod);
  return PlaybackIdle;
}

int CPlayBack::PauseTick() {
  ++pauseCount_;
  // With pause_ at 3, the first three ticks return idle and the fourth advances, resetting the
  // count for the next wait.
  if (pauseCount_ <= pause_) return PlaybackIdle;
  KillPlaybackTimer();
  state_ = PlaybackPlaying;
  SetPlaybackTimer(interval_);
  pauseCount_ = 0;
  elapsed_ = 0;
  progress_ = 0.0;
  return PlaybackNextScreen;
}

bool CPlayBack::RestartScreen() {
  switch (state_) {
    case PlaybackStopped:
      return false;
    case PlaybackPaused:
      // Resuming starts the new screen afresh rather than the wait that was paused.
      pausedWhileWaiting_ = false;
      break;
    default:
      // Playing or waiting: the timer restarts at the screen interval, so the new screen gets a
      // whole period before its first tick.
      KillPlaybackTimer();
      state_ = PlaybackPlaying;
      SetPlaybackTimer(interval_);
      break;
  }
  elapsed_ = 0;
  progress_ = 0.0;
  pauseCount_ = 0;
  return true;
}

void CPlayBack::DrawProgress(HDC dc, const RECT& area) const {
  const ScopedPen passed(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_ACTIVECAPTION)));
  const ScopedPen remaining(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_INACTIVECAPTION)));
  // The bar spans the height less five pixels: for top 0, bottom 105 and progress 0.5, y is 50;
  // the used part is drawn above y, and the rest from y down to four pixels above the bottom.
  const int y = area.top + static_cast<int>((area.bottom - area.top - 5) * progress_);
  ScopedSelection pen(dc, passed.Get());
  Rectangle(dc, area.right - 3, area.top + 1, area.right - 1, y);
  pen.Select(remaining.Get());
  Rectangle(dc, area.right - 3, y, area.right - 1, area.bottom - 4);
}
