// The headless device: no window, a virtual clock, and the test interface that drives the device
// from code: advance the clock, pump until idle, intercept message boxes.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/device.h"

struct RecordedMessageBox {
  HWND owner;
  std::u16string text;
  std::u16string caption;
  UINT type;
};

class HeadlessBackend final : public DeviceBackend {
 public:
  DeviceClock& Clock() override { return clock_; }
  void PumpInput() override {}
  void WaitForInput(std::optional<DeviceClock::Duration> realTimeout) override;
  void Wake() override;
  int ShowMessageBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type) override;

  VirtualClock& Virtual() { return clock_; }

  // Message boxes shown so far, and the answers the next ones give (else their first button).
  std::vector<RecordedMessageBox>& MessageBoxes() { return messageBoxes_; }
  void AnswerNextMessageBox(int button) { answers_.push_back(button); }

 private:
  VirtualClock clock_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool woken_ = false;
  std::vector<RecordedMessageBox> messageBoxes_;
  std::deque<int> answers_;
};

// The test interface, on the user-interface thread of the current headless device.
namespace headless {

HeadlessBackend& Backend();
// Dispatches every ready message, timers that are due included, until none is left.
// Returns the number dispatched.
int PumpUntilIdle();
// Moves the virtual clock forward by `amount`, stopping at each timer that falls due on the way
// and dispatching what is ready there, so a timer fires as often as it would in real time.
void AdvanceClock(DeviceClock::Duration amount);
// Pumps, waiting in real time for posts from other threads, until `done` holds or `timeout`
// passes. Returns whether `done` held.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
// The screen as it is now: one pixel (CLR_INVALID outside the screen), or the whole screen written
// to a PNG file (false when it cannot be written).
COLORREF ScreenPixel(int x, int y);
bool SaveScreenshot(const std::filesystem::path& path);

}  // namespace headless
