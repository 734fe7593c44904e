// Single instance across processes. A top-level window of a class the program registered is
// published on the socket of its class in the instance folder (PeerProtocol.h): a listener thread
// takes requests from other processes of the same user, answers at once and queues WM_COPYDATA
// for the window with a copy of the path, which the user-interface thread sends it afterwards.
// In the other process FindWindowW finds no window of its own and gets a handle that stands for
// the published window; WM_COPYDATA and SetForegroundWindow on that handle travel over the socket.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device.h"
#include "platform/messages.h"

class DeviceCore;
class PeerListener;

class PeerInstances final : public PeerWindows {
 public:
  // No folder: nothing is published and no other instance is looked for.
  PeerInstances(DeviceCore& core, DeviceBackend& backend, std::optional<std::filesystem::path> folder);
  ~PeerInstances() override;
  PeerInstances(const PeerInstances&) = delete;
  PeerInstances& operator=(const PeerInstances&) = delete;

  // User-interface thread. Classes registered by the program (the device's own never publish).
  void AddProgramClass(std::u16string_view className) override;
  void RemoveProgramClass(std::u16string_view className) override;
  // A new top-level window: published unless its class is not the program's, a window of the class
  // is published already, or a live listener of our user holds the class's socket. A socket file
  // that refuses connections is left over from an ended process and is replaced; anything else
  // at the socket's path is reported on standard error and left alone.
  void OnTopLevelCreated(HWND hwnd, std::u16string_view className) override;
  // Closes the window's listener and removes its socket file.
  void OnWindowDestroyed(HWND hwnd) override;
  // Closes every listener; the device calls it first when it ends.
  void CloseAll() override;

  // User-interface thread: a handle that stands for the window published for the class by another
  // process, or null when no live one is there. Every call that finds one gives a new handle.
  HWND FindRemote(std::u16string_view className) override;
  // Any thread.
  bool IsRemote(HWND hwnd) const override;
  // Hands the record to the remote window and returns its procedure's result; 0 when it was
  // refused, could not be sent, or got no answer in time.
  LRESULT SendCopyData(HWND remote, const COPYDATASTRUCT* data) override;
  // Asks the other process to raise its window.
  bool BringToFront(HWND remote) override;

 private:
  std::optional<std::filesystem::path> RemotePath(HWND remote) const;

  DeviceCore& core_;
  DeviceBackend& backend_;
  std::optional<std::filesystem::path> folder_;
  std::set<std::string> programClasses_;  // by socket name, which ignores case as class names do
  std::vector<std::unique_ptr<PeerListener>> listeners_;
  mutable std::mutex remoteMutex_;
  std::map<HWND, std::filesystem::path> remotes_;
};
