#include "platform/device.h"

RealClock::RealClock() : start_(std::chrono::steady_clock::now()) {}

DeviceClock::Duration RealClock::Now() const {
  return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - start_);
}

std::optional<DeviceClock::Duration> RealClock::RealWaitUntil(Duration deadline) const {
  Duration now = Now();
  return deadline > now ? deadline - now : Duration{0};
}

DeviceClock::Duration VirtualClock::Now() const { return Duration{now_.load()}; }

std::optional<DeviceClock::Duration> VirtualClock::RealWaitUntil(Duration deadline) const {
  // Virtual time moves only when a test advances it; waiting in real time would not bring a
  // deadline in the future any nearer.
  if (deadline <= Now()) return Duration{0};
  return std::nullopt;
}

void VirtualClock::Set(Duration now) { now_.store(now.count()); }
