// What a backend does unless it says otherwise: programs spawned from the PATH, message boxes drawn
// by the device.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

#include "platform/DeviceCore.h"
#include "platform/device.h"

extern char** environ;

int DeviceBackend::ShowMessageBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type) {
  return Device::Current().Core().RunMessageBox(owner, text, caption, type);
}

int DeviceBackend::Launch(const std::vector<std::string>& argv) {
  if (argv.empty()) return EINVAL;
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t child = 0;
  if (const int error = posix_spawnp(&child, args[0], nullptr, nullptr, args.data(), environ); error != 0) {
    return error;
  }
  // Reaped in the background: the opener may run as long as the program it opens.
  std::thread([child] { waitpid(child, nullptr, 0); }).detach();
  return 0;
}
