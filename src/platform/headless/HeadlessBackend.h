// The headless device: no window, a virtual clock, and the test interface that drives the device
// from code: advance the clock, pump until idle, intercept message boxes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/headless/InputScript.h"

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
  // Programs are recorded by the shell calls (headless::LaunchedCommands) and never run; they
  // "start" unless FailLaunches gave an errno value to fail with.
  int Launch(const std::vector<std::string>&) override { return launchError_; }
  void FailLaunches(int error) { launchError_ = error; }
  // There is no desktop window to raise: requests are counted (RaiseCount).
  void RaiseWindow() override { raised_.fetch_add(1); }
  int RaiseCount() const { return raised_.load(); }
  // There is no desktop window either: its title is kept.
  void SetDesktopTitle(std::u16string_view title) override { desktopTitle_ = title; }
  const std::u16string& DesktopTitle() const { return desktopTitle_; }

  // Feeds the next step of the input script (headless::QueueInput).
  void OnIdle() override;

  VirtualClock& Virtual() { return clock_; }
  InputScript& Script() { return script_; }

  // Message boxes shown so far, and the answers the next ones give (else their first button).
  std::vector<RecordedMessageBox>& MessageBoxes() { return messageBoxes_; }
  void AnswerNextMessageBox(int button) { answers_.push_back(button); }

 private:
  VirtualClock clock_;
  InputScript script_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool woken_ = false;
  std::vector<RecordedMessageBox> messageBoxes_;
  std::deque<int> answers_;
  std::atomic<int> raised_{0};
  int launchError_ = 0;
  std::u16string desktopTitle_;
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
// Delivers a key (through the key filters, to the focus window) or typed characters, then pumps
// until idle. From inside a modal loop, queue the input instead (QueueInput).
void PressKey(UINT vk);
void TypeText(std::u16string_view text);
// Appends steps to the input script that the device runs, one step whenever its queue is idle,
// also inside modal dialogs; RunInput pumps until the script is done.
void QueueInput(std::vector<InputStep> steps);
// The screen takes a new size, as the desktop's window gives it (Device::ResizeScreen), then pumps
// until idle.
void ResizeScreen(int width, int height);
bool RunInput(std::chrono::milliseconds timeout);

// The controls of the topmost shown dialog, in z-order; empty when no dialog is shown. Rectangles
// are in the dialog's client coordinates; a list box's text is its selected entry.
struct DialogControlInfo {
  int id;
  std::u16string className;
  std::u16string text;
  DWORD style;
  RECT rect;
  bool enabled;
  bool checked;
};
std::vector<DialogControlInfo> DialogControls();
// The topmost shown dialog, or null.
HWND TopDialog();

// Pumps, waiting in real time for posts from other threads, until `done` holds or `timeout`
// passes. Returns whether `done` held.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
// The screen as it is now: one pixel (CLR_INVALID outside the screen), or the whole screen written
// to a PNG file (false when it cannot be written, with the reason in `reason` when given).
COLORREF ScreenPixel(int x, int y);
bool SaveScreenshot(const std::filesystem::path& path, std::string* reason = nullptr);

}  // namespace headless
