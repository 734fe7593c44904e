#include "platform/device.h"

#include <cstdio>
#include <cstdlib>

#include "platform/DeviceCore.h"
#include "platform/FontTable.h"
#include "platform/GdiTable.h"
#include "platform/PeerInstance.h"
#include "platform/RegistryStore.h"
#include "platform/ShellState.h"
#include "platform/headless/HeadlessBackend.h"

namespace {
Device* current = nullptr;
}  // namespace

std::filesystem::path DefaultConfigDir() {
  if (const char* dir = std::getenv("FOLIAN_CONFIG_DIR"); dir != nullptr && *dir != '\0') return dir;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/') {
    return std::filesystem::path(xdg) / "folian";
  }
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr ? home : ".") / ".config" / "folian";
}

Device::Device(DeviceOptions options)
    : profile_(options.profile != nullptr ? options.profile : &DefaultDeviceProfile()),
      codePage_(options.codePage),
      configDir_(options.configDir ? *options.configDir : DefaultConfigDir()),
      backend_(options.backend ? std::move(options.backend) : std::make_unique<HeadlessBackend>()) {
  if (current != nullptr) {
    std::fputs("folian: a second device was created while one exists\n", stderr);
    std::abort();
  }
  current = this;
  core_ = std::make_unique<DeviceCore>(*backend_);
  gdi_ = std::make_unique<GdiTable>(*profile_);
  fonts_ = std::make_unique<FontTable>(*profile_);
  registry_ = std::make_unique<RegistryStore>(configDir_ / "registry");
  shell_ = std::make_unique<ShellState>(*core_);
  peers_ = std::make_unique<PeerInstances>(*core_, *backend_, std::move(options.instanceDir));
}

Device::~Device() {
  // Listeners first: a request they are delivering still finds the whole device.
  peers_->CloseAll();
  peers_.reset();
  shell_.reset();
  registry_.reset();
  fonts_.reset();
  gdi_.reset();
  core_.reset();
  backend_.reset();
  current = nullptr;
}

Device& Device::Current() {
  if (current == nullptr) {
    std::fputs("folian: a platform call was made with no device\n", stderr);
    std::abort();
  }
  return *current;
}

bool Device::Exists() { return current != nullptr; }
