// The device put together from the rooms of the device layer: each room's tables made in the order
// of the rooms, lowest first, and the hooks by which the core reaches the rooms above it.
#include "platform/device.h"

#include <cstdio>
#include <cstdlib>

#include "FontTable.h"
#include "GdiTable.h"
#include "Painting.h"
#include "RegistryStore.h"
#include "ShellState.h"
#include "SystemClasses.h"
#include "platform/DeviceCore.h"
#include "platform/PeerInstance.h"

Device::Device(DeviceOptions options)
    : profile_(options.profile != nullptr ? options.profile : &DefaultDeviceProfile()),
      codePage_(options.codePage),
      configDir_(options.configDir ? *options.configDir : DefaultConfigDir()),
      backend_(std::move(options.backend)) {
  if (backend_ == nullptr) {
    std::fputs("folian: a device was created without a backend\n", stderr);
    std::abort();
  }
  MakeCurrent();
  core_ = std::make_unique<DeviceCore>(*backend_);
  // The dialog and control classes first, then the shell's window classes (ShellState), then the
  // program's: a class's atom counts the classes registered before it.
  RegisterSystemClasses(*core_);
  core_->SetDefaultPaint(&PaintByDefault);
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
  EndCurrent();
}
