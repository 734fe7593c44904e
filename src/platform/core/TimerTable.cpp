/*
 * Keeps timers in a map keyed by window and id, each with its interval, next due time and
 * procedure. TakeDue picks the earliest due timer that matches a window filter and, when removing,
 * reschedules it from now, so a late timer does not yield a run of catch-up messages. NextDue
 * reports the nearest due time of all timers.
 */
#include "TimerTable.h"

#include <algorithm>

UINT_PTR TimerTable::Set(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc, Duration now) {
  // A timer without a window ignores the caller's id and takes the next counter value, so each
  // such call makes a new timer.
  if (hwnd == nullptr) id = nextThreadTimerId_++;
  // The device raises intervals below 10 ms to 10 ms.
  Duration interval{std::max<UINT>(elapseMs, 10)};
  // Setting an existing window and id again replaces that timer and restarts its countdown.
  timers_[{hwnd, id}] = Timer{interval, now + interval, proc};
  return id;
}

bool TimerTable::Kill(HWND hwnd, UINT_PTR id) { return timers_.erase({hwnd, id}) > 0; }

void TimerTable::KillAll(HWND hwnd) {
  std::erase_if(timers_, [hwnd](const auto& entry) { return entry.first.first == hwnd; });
}

std::optional<MSG> TimerTable::TakeDue(Duration now, HWND filter, bool (*matches)(HWND, HWND), bool remove) {
  auto best = timers_.end();
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    // A due time equal to now counts as due.
    if (it->second.due > now || !matches(it->first.first, filter)) continue;
    if (best == timers_.end() || it->second.due < best->second.due) best = it;
  }
  if (best == timers_.end()) return std::nullopt;
  MSG msg{};
  msg.hwnd = best->first.first;
  msg.message = WM_TIMER;
  msg.wParam = best->first.second;
  // The procedure rides in lParam for the dispatcher.
  msg.lParam = reinterpret_cast<LPARAM>(best->second.proc);
  msg.time = static_cast<DWORD>(now.count());
  if (remove) best->second.due = now + best->second.interval;
  return msg;
}

std::optional<TimerTable::Duration> TimerTable::NextDue() const {
  std::optional<Duration> next;
  for (const auto& [key, timer] : timers_) {
    if (!next || timer.due < *next) next = timer.due;
  }
  return next;
}
