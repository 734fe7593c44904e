#include "platform/headless/HeadlessBackend.h"

#include "platform/DeviceCore.h"
#include "platform/system.h"
#include "platform/window.h"

namespace {

constexpr DeviceClock::Duration kConditionPoll{20};

}  // namespace

void HeadlessBackend::WaitForInput(std::optional<DeviceClock::Duration> realTimeout) {
  // A condition of the script may change without a wake (a worker's state): look again soon.
  if (script_.WaitingOnCondition()) realTimeout = std::min(realTimeout.value_or(kConditionPoll), kConditionPoll);
  std::unique_lock lock(mutex_);
  if (realTimeout) {
    wake_.wait_for(lock, *realTimeout, [this] { return woken_; });
  } else {
    wake_.wait(lock, [this] { return woken_; });
  }
  woken_ = false;
}

void HeadlessBackend::Wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  wake_.notify_one();
}

void HeadlessBackend::OnIdle() {
  // Steps run until one sets something off, so the loop never sleeps while the script could go on.
  while (script_.RunNext(clock_)) {
    if (Device::Current().Core().TakeReady(nullptr, 0, 0, false)) return;
  }
}

int HeadlessBackend::ShowMessageBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type) {
  messageBoxes_.push_back(RecordedMessageBox{owner, std::u16string(text), std::u16string(caption), type});
  if (!answers_.empty()) {
    int answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
}

namespace headless {

HeadlessBackend& Backend() { return static_cast<HeadlessBackend&>(Device::Current().Backend()); }

int PumpUntilIdle() {
  int dispatched = 0;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Leave the quit request for the loop that owns it.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    ++dispatched;
  }
  return dispatched;
}

void AdvanceClock(DeviceClock::Duration amount) {
  VirtualClock& clock = Backend().Virtual();
  const DeviceClock::Duration target = clock.Now() + amount;
  PumpUntilIdle();
  for (;;) {
    auto due = Device::Current().Core().NextTimerDue();
    if (!due || *due > target) break;
    if (*due > clock.Now()) clock.Set(*due);
    PumpUntilIdle();
  }
  clock.Set(target);
  PumpUntilIdle();
}

void ResizeScreen(int width, int height) {
  Device::Current().ResizeScreen(width, height);
  PumpUntilIdle();
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    PumpUntilIdle();
    if (done()) return true;
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    // Rounded up, so the last part of a millisecond is slept, not spun.
    Backend().WaitForInput(std::chrono::ceil<DeviceClock::Duration>(deadline - now));
  }
}

}  // namespace headless
