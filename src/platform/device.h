// The device: one object that owns every table of the device layer (windows, queue, timers,
// fonts, drawing objects and the screen, registry) for its lifetime. main() or a test makes one
// with a profile and the backend it chooses; the platform calls reach it through
// Device::Current().
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

enum class CodePage : UINT { Utf8 = 65001, Windows1252 = 1252 };

struct DeviceProfile {
  std::string_view name;
  int screenWidth;
  int screenHeight;
  int pixelsPerInch;
  std::u16string_view platformType;  // what SPI_GETPLATFORMTYPE answers
  int dialogTemplate;                // the template family the common dialogs pick
  bool freeSize = false;             // the screen follows the size of the desktop's window
};

// The profiles the device can play; the first is the default.
const DeviceProfile& DefaultDeviceProfile();
const DeviceProfile* FindDeviceProfile(std::string_view name);

// Time on the device. The real clock follows the system; the virtual clock stands still until
// Advance() moves it, so timer-driven behaviour can be tested in milliseconds.
class DeviceClock {
 public:
  using Duration = std::chrono::milliseconds;
  virtual ~DeviceClock() = default;
  virtual Duration Now() const = 0;
  // How long the user-interface thread may sleep in real time waiting for `deadline`; nullopt
  // when only an outside event (a post, an input) can bring it nearer.
  virtual std::optional<Duration> RealWaitUntil(Duration deadline) const = 0;
};

class RealClock final : public DeviceClock {
 public:
  RealClock();
  Duration Now() const override;
  std::optional<Duration> RealWaitUntil(Duration deadline) const override;

 private:
  std::chrono::steady_clock::time_point start_;
};

class VirtualClock final : public DeviceClock {
 public:
  Duration Now() const override;
  std::optional<Duration> RealWaitUntil(Duration deadline) const override;
  void Set(Duration now);

 private:
  std::atomic<Duration::rep> now_{0};
};

// What a backend gives the core: native input turned into posted messages, and a way to sleep
// until input arrives or the core is woken.
class DeviceBackend {
 public:
  virtual ~DeviceBackend() = default;
  virtual DeviceClock& Clock() = 0;
  // Turns pending native input into messages (PostMessageW); never blocks.
  virtual void PumpInput() = 0;
  // Sleeps until native input arrives, Wake() is called, or `realTimeout` passes (none: no limit).
  virtual void WaitForInput(std::optional<DeviceClock::Duration> realTimeout) = 0;
  // Any thread: ends a WaitForInput early.
  virtual void Wake() = 0;
  // The queue and timers have nothing ready; a script may feed the next input here.
  virtual void OnIdle() {}
  // Shows a modal message box and returns the button chosen (IDOK, IDYES, ...). By default the
  // device draws the box and runs it on the queue (RunDrawnMessageBox).
  virtual int ShowMessageBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type);
  // Starts a program with an argument vector (never through a shell): 0 when it started, else the
  // errno value that says why not (ENOENT: no such program on the PATH). By default it is spawned
  // from the PATH and reaped in the background.
  virtual int Launch(const std::vector<std::string>& argv);
  // Any thread: brings the device's window to the front of the desktop, as another start of the
  // program asks.
  virtual void RaiseWindow() {}
  // The title of the desktop's window that shows the device.
  virtual void SetDesktopTitle(std::u16string_view /*title*/) {}
};

struct COPYDATASTRUCT;

// Single instance as the window calls see it (PeerInstance.h implements it): which of the
// program's windows other starts of the program may find, and the windows of theirs that
// FindWindowW hands out. User-interface thread unless said otherwise.
class PeerWindows {
 public:
  virtual ~PeerWindows() = default;
  // Classes registered by the program (the device's own never publish).
  virtual void AddProgramClass(std::u16string_view className) = 0;
  virtual void RemoveProgramClass(std::u16string_view className) = 0;
  // A top-level window was made, or a window destroyed.
  virtual void OnTopLevelCreated(HWND hwnd, std::u16string_view className) = 0;
  virtual void OnWindowDestroyed(HWND hwnd) = 0;
  // Stops serving other processes; the device calls it first when it ends.
  virtual void CloseAll() = 0;
  // A handle that stands for the window published for the class by another process, or null.
  virtual HWND FindRemote(std::u16string_view className) = 0;
  // Any thread: whether `hwnd` stands for a window of another process.
  virtual bool IsRemote(HWND hwnd) const = 0;
  // WM_COPYDATA to, and raising, the window of another process.
  virtual LRESULT SendCopyData(HWND remote, const COPYDATASTRUCT* data) = 0;
  virtual bool BringToFront(HWND remote) = 0;
};

struct DeviceOptions {
  const DeviceProfile* profile = nullptr;  // null: the default profile
  CodePage codePage = CodePage::Utf8;
  std::unique_ptr<DeviceBackend> backend;          // the caller's choice; a device needs one
  std::optional<std::filesystem::path> configDir;  // null: FOLIAN_CONFIG_DIR, else $XDG_CONFIG_HOME/folian
  // Where top-level windows are published for other starts of the program (DefaultInstanceDir());
  // null: nothing is published and FindWindowW looks only at this device.
  std::optional<std::filesystem::path> instanceDir;
};

class DeviceCore;
class FontTable;
class GdiTable;
class RegistryStore;
class ShellState;

class Device {
 public:
  // Makes the tables of every room of the device layer, lowest first, and ends them the other way
  // round (platform/Device.cpp, above all rooms).
  explicit Device(DeviceOptions options);
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // The one live device. Calling a platform operation without one is a programming error.
  static Device& Current();
  static bool Exists();

  const DeviceProfile& Profile() const { return profile_; }
  // The screen takes a new size, as a phone's does when it turns: the screen is cleared, the
  // device's bars and the top-level windows that reach the screen's or the visible desktop's edges
  // follow them (WM_SIZE), then every top-level window gets WM_SETTINGCHANGE with
  // SETTINGCHANGE_RESET and is painted anew. The size is kept within kMinScreen and kMaxScreen.
  // User-interface thread.
  void ResizeScreen(int width, int height);
  static constexpr int kMinScreen = 120;
  static constexpr int kMaxScreen = 4096;
  CodePage AnsiCodePage() const { return codePage_; }
  const std::filesystem::path& ConfigDir() const { return configDir_; }
  DeviceBackend& Backend() { return *backend_; }
  DeviceClock& Clock() { return backend_->Clock(); }

  DeviceCore& Core() { return *core_; }
  FontTable& Fonts() { return *fonts_; }
  GdiTable& Gdi() { return *gdi_; }
  RegistryStore& Registry() { return *registry_; }
  ShellState& Shell() { return *shell_; }
  PeerWindows& Peers() { return *peers_; }

 private:
  // The constructor makes the device the current one; the destructor ends that.
  void MakeCurrent();
  void EndCurrent();

  DeviceProfile profile_;
  CodePage codePage_;
  std::filesystem::path configDir_;
  std::unique_ptr<DeviceBackend> backend_;
  std::unique_ptr<DeviceCore> core_;
  std::unique_ptr<FontTable> fonts_;
  std::unique_ptr<GdiTable> gdi_;
  std::unique_ptr<RegistryStore> registry_;
  std::unique_ptr<ShellState> shell_;
  std::unique_ptr<PeerWindows> peers_;
};

// The config folder the device uses when the options name none.
std::filesystem::path DefaultConfigDir();
// The folder of the single-instance sockets: $XDG_RUNTIME_DIR, else /tmp/folian-<uid>, made with
// mode 0700; null when that folder exists but is not ours alone.
std::optional<std::filesystem::path> DefaultInstanceDir();
