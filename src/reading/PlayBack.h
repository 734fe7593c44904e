// CPlayBack: automatic advance of the reading view by page, word or line. Holds the state, the
// speeds and the main window's playback timer, and turns each timer tick into an action code that
// the reading view carries out on the screen.
#pragma once

#include <cstdint>

#include "dialogs/PlaybackSpeeds.h"
#include "platform/types.h"

// The main window's timer that drives playback.
inline constexpr UINT_PTR PlaybackTimerId = 1;

// States.
inline constexpr std::int32_t PlaybackStopped = 0;
inline constexpr std::int32_t PlaybackPaused = 1;
inline constexpr std::int32_t PlaybackPlaying = 2;
inline constexpr std::int32_t PlaybackWaiting = 3;  // waiting before advancing

// Modes: PlayByPage, PlayByWord, PlayByLine (dialogs/PlaybackSpeeds.h).

// Action codes of OnTimer and BeginAdvance.
inline constexpr int PlaybackProgress = 0;    // page mode: the progress bar changed
inline constexpr int PlaybackStep = 1;        // word or line mode: advance one word or line
inline constexpr int PlaybackIdle = 2;        // nothing to do
inline constexpr int PlaybackNextScreen = 3;  // show the next screen now

class CPlayBack : public PlaybackSpeeds {
 public:
  CPlayBack() = default;
  CPlayBack(const CPlayBack&) = delete;
  CPlayBack& operator=(const CPlayBack&) = delete;
  virtual ~CPlayBack();

  // The window whose timer ticks drive playback; without one no timer is set.
  void SetWindow(HWND window) { window_ = window; }
  HWND GetWindow() const { return window_; }

  // 1 when playback was stopped and has now started, else 0.
  int Start();
  void Pause();
  void Stop();
  void SetMode(std::int32_t mode);
  // Speeds below 1 are refused and change nothing.
  void SetPageTime(std::int32_t milliseconds) override;
  void SetWordsPerMinute(std::int32_t value) override;
  void SetLinesPerMinute(std::int32_t value) override;
  // Seconds to wait before the next screen; 0 means none.
  void SetPause(std::int32_t seconds) override { pause_ = seconds; }

  // What the settings dialog shows for the current mode: whole seconds per page, words or lines
  // per minute.
  std::int32_t GetSpeedValue() const override;
  // The action for one tick of the playback timer.
  int OnTimer();
  // The current screen is used up: PlaybackNextScreen, or PlaybackIdle when the wait begins.
  int BeginAdvance();
  // One second of the wait before advancing has passed.
  int PauseTick();
  // The reader turned to another screen: it gets a screen's whole time, counted from now (a wait
  // before advancing ends, since the screen it waited to leave is gone). False while stopped.
  bool RestartScreen();
  // The progress bar: two pixels wide along the right edge of `area`.
  void DrawProgress(HDC dc, const RECT& area) const;

  std::int32_t GetState() const { return state_; }
  std::int32_t GetMode() const override { return mode_; }
  std::int32_t GetPageTime() const { return pageTime_; }
  std::int32_t GetInterval() const { return interval_; }
  std::int32_t GetElapsed() const { return elapsed_; }
  std::int32_t GetWordsPerMinute() const { return wordsPerMinute_; }
  std::int32_t GetLinesPerMinute() const { return linesPerMinute_; }
  std::int32_t GetPause() const override { return pause_; }
  std::int32_t GetPauseCount() const { return pauseCount_; }
  double GetProgress() const { return progress_; }
  bool IsTimerActive() const { return timerActive_; }

 private:
  void SetPlaybackTimer(std::int32_t period);
  void KillPlaybackTimer();
  // In line mode the timer runs in every state: set it again with the period the state needs.
  void ResetLineTimer();
  double ProgressOf(std::int32_t elapsed) const;

  std::int32_t state_ = PlaybackStopped;
  std::int32_t mode_ = PlayByPage;
  std::int32_t pageTime_ = 60000;
  std::int32_t interval_ = 1000;
  std::int32_t elapsed_ = 0;
  std::int32_t wordsPerMinute_ = 60;
  std::int32_t linesPerMinute_ = 10;
  std::int32_t pause_ = 0;
  std::int32_t pauseCount_ = 0;
  double progress_ = 0.0;
  bool timerActive_ = false;
  HWND window_ = nullptr;
  // Paused while waiting before advancing: Start resumes the wait.
  bool pausedWhileWaiting_ = false;
};
