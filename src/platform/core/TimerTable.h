// Timers on the device clock. A due timer yields one WM_TIMER at a time; its next due time is
// counted from the moment that message is taken, as on the device.
#pragma once

#include <map>
#include <optional>
#include <utility>

#include "platform/device.h"
#include "platform/messages.h"

class TimerTable {
 public:
  using Duration = DeviceClock::Duration;

  UINT_PTR Set(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc, Duration now);
  bool Kill(HWND hwnd, UINT_PTR id);
  void KillAll(HWND hwnd);
  // The earliest due timer that passes the window filter, as a WM_TIMER message.
  std::optional<MSG> TakeDue(Duration now, HWND filter, bool (*matches)(HWND, HWND), bool remove);
  std::optional<Duration> NextDue() const;

 private:
  struct Timer {
    Duration interval;
    Duration due;
    TIMERPROC proc;
  };
  using Key = std::pair<HWND, UINT_PTR>;

  std::map<Key, Timer> timers_;
  UINT_PTR nextThreadTimerId_ = 1;
};
