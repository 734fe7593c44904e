// The interactive device: a real window that shows the device screen scaled by a whole factor and
// maps the desktop's keyboard (DesktopKeys.h) and mouse to the phone's keys.
//
//   the mouse wheel       Right / Left           typed text      characters into the focused edit
//   a click               the soft key, menu entry or window under it (the viewer turns the page)
//   a dropped file        WM_DROPFILES to the program's main window
#pragma once

#include <cstdint>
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

  // How many frames the window has shown: each is on the display once counted (the X server has
  // taken the picture), so a test waits for a count rather than for a time.
  std::uint64_t PresentedFrames() const;

 private:
  explicit SdlBackend(std::unique_ptr<SdlWindowState> state);
  // Shows the device screen in the window.
  void Present();
  // Keeps the desktop's screen saver off while the device's backlight settings keep it lit.
  void FollowBacklightSettings();

  RealClock clock_;
  std::unique_ptr<SdlWindowState> state_;
};
