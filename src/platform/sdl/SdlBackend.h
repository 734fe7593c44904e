// The interactive device: a real window that shows the device screen scaled by a whole factor and
// maps the desktop's keyboard and mouse to the phone's keys.
//
//   arrows, 0-9           the same keys          F1, F2          left and right soft key
//   *, #                  star and pound         Esc, Backspace  Back (erases in an edit box)
//   Enter                 the action key         Page Down / Up  Right / Left (mouse wheel too)
//   Ctrl+letter           accelerators           typed text      characters into the focused edit
//   a click               presses the soft key or menu entry under it
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/device.h"

struct SdlWindowState;

class SdlBackend final : public DeviceBackend {
 public:
  // Fails (null, with the reason in `error`) when no display can be opened.
  static std::unique_ptr<SdlBackend> Open(const DeviceProfile& profile, int scale, std::string& error);
  ~SdlBackend() override;

  // Shows a PNG picture as the window's icon; false when it cannot be read.
  bool SetIcon(const std::filesystem::path& png);

  DeviceClock& Clock() override { return clock_; }
  void PumpInput() override;
  void WaitForInput(std::optional<DeviceClock::Duration> realTimeout) override;
  void Wake() override;
  void RaiseWindow() override;

 private:
  explicit SdlBackend(std::unique_ptr<SdlWindowState> state);
  // Shows the device screen in the window.
  void Present();
  // Keeps the desktop's screen saver off while the device's backlight settings keep it lit.
  void FollowBacklightSettings();

  RealClock clock_;
  std::unique_ptr<SdlWindowState> state_;
};
