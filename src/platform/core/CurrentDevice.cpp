// The current device, and the folders its options default to.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/device.h"

namespace {
// Points at the one Device registered through MakeCurrent, and is cleared by EndCurrent.
Device* current = nullptr;
}  // namespace

// Aborts instead of replacing the device, so EndCurrent must run before another device can become
// current.
void Device::MakeCurrent() {
  if (current != nullptr) {
    std::fputs("folian: a second device was created while one exists\n", stderr);
    std::abort();
  }
  current = this;
}

// Clears the pointer without checking that this device is the current one.
void Device::EndCurrent() { current = nullptr; }

// Aborts when no device exists; callers that can run without one check Exists first.
Device& Device::Current() {
  if (current == nullptr) {
    std::fputs("folian: a platform call was made with no device\n", stderr);
    std::abort();
  }
  return *current;
}

bool Device::Exists() { return current != nullptr; }

std::filesystem::path DefaultConfigDir() {
  // A non-empty FOLIAN_CONFIG_DIR wins over every other source.
  if (const char* dir = std::getenv("FOLIAN_CONFIG_DIR"); dir != nullptr && *dir != '\0') return dir;
  // XDG_CONFIG_HOME counts only when it is an absolute path; an empty or relative value falls
  // through to HOME.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/') {
    return std::filesystem::path(xdg) / "folian";
  }
  const char* home = std::getenv("HOME");
  // With HOME unset, the result is the relative path ./.config/folian.
  return std::filesystem::path(home != nullptr ? home : ".") / ".config" / "folian";
}

std::optional<std::filesystem::path> DefaultInstanceDir() {
  // The runtime folder itself is returned, without a subfolder.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/') return runtime;
  // Without a runtime folder: a folder of our own in /tmp that nobody else may enter.
  const std::filesystem::path fallback = "/tmp/folian-" + std::to_string(geteuid());
  // EEXIST is accepted so a folder from an earlier run is reused, but only after the checks below.
  if (mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  struct stat info {};
  // lstat does not follow links, so a symbolic link at this path fails the directory test. The
  // folder must also belong to this user and give no access to group or others.
  if (lstat(fallback.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
      (info.st_mode & 077) != 0) {
    std::fprintf(stderr, "folian: %s is not a private folder; single instance is off\n", fallback.c_str());
    return std::nullopt;
  }
  return fallback;
}
