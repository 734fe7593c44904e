// The interactive device: a real window that shows the device screen scaled by a whole factor and
// maps the desktop's keyboard (DesktopKeys.h) and mouse to the phone's keys.
//
//   arrows, 0-9           the same keys          F1, F2          left and right soft key
//   *, #                  star and pound         Esc, Backspace  Back (erases in an edit box)
//   Enter                 the action key         Page Down / Up  Right / Left
//   the mouse wheel       Right / Left           typed text      characters into the focused edit
//   a click               the soft key, menu entry or window under it (the viewer turns the page)
//   a dropped file        WM_DROPFILES to the program's main window
//   F11                   full screen, and back
//
// The window shows each pixel of the phone as scale × scale pixels. A free-size profile's window
// can be resized, and the phone's screen follows it (Device::ResizeScreen); a fixed profile's
// window keeps its size, and full screen shows it in the middle at the largest whole scale.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/device.h"

struct SdlWindowState;

// A window's place and size in the desktop's pixels.
struct SdlPlacement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

class SdlBackend final : public DeviceBackend {
 public:
  // Fails (null, with the reason in `error`) when no display can be opened. The window is made
  // hidden: Show puts it in place. A scale of 0 takes the display's (DisplayScale), twice that
  // for a fixed profile, whose small screen would otherwise be hard to read.
  static std::unique_ptr<SdlBackend> Open(const DeviceProfile& profile, int scale, std::string& error);
  ~SdlBackend() override;

  // Takes `scale` when given, puts the window where `placement` says (its size too for a
  // free-size screen, which follows it; a place off every display is left to the desktop) and
  // shows it. On the device's thread, once the device exists.
  void Show(std::optional<int> scale, const std::optional<SdlPlacement>& placement);
  // Where the window stands and its size out of full screen.
  SdlPlacement Placement() const;
  void SetDesktopTitle(std::u16string_view title) override;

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
