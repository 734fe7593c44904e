// The device put together from the rooms of the device layer: each room's tables made in the order
// of the rooms, lowest first, and the hooks by which the core reaches the rooms above it.
#include "platform/device.h"

#include <algorithm>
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
#include "platform/messages.h"
#include "platform/rects.h"
#include "platform/system.h"
#include "platform/window.h"

Device::Device(DeviceOptions options)
    : profile_(options.profile != nullptr ? *options.profile : DefaultDeviceProfile()),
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
  gdi_ = std::make_unique<GdiTable>(profile_);
  fonts_ = std::make_unique<FontTable>(profile_);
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

namespace {

// Where a window's edges lay before the screen changed: an edge at the screen's right or bottom,
// or at the visible desktop's bottom, stays there; a window whose top was not at the screen's or
// the visible desktop's top moves with its bottom edge (the soft-key bar, a menu above it).
RECT FollowEdges(RECT rect, SIZE oldScreen, RECT oldDesktop, SIZE newScreen, RECT newDesktop) {
  if (rect.right == oldScreen.cx) rect.right = newScreen.cx;
  LONG bottom = rect.bottom;
  if (rect.bottom == oldScreen.cy) {
    bottom = newScreen.cy;
  } else if (rect.bottom == oldDesktop.bottom) {
    bottom = newDesktop.bottom;
  }
  if (rect.top != 0 && rect.top != oldDesktop.top) rect.top += bottom - rect.bottom;
  rect.bottom = bottom;
  return rect;
}

}  // namespace

void Device::ResizeScreen(int width, int height) {
  width = std::clamp(width, kMinScreen, kMaxScreen);
  height = std::clamp(height, kMinScreen, kMaxScreen);
  if (width == profile_.screenWidth && height == profile_.screenHeight) return;
  const SIZE oldScreen{profile_.screenWidth, profile_.screenHeight};
  const RECT oldDesktop = core_->VisibleDesktop();
  profile_.screenWidth = width;
  profile_.screenHeight = height;
  gdi_->ResizeScreen(width, height);
  const SIZE newScreen{width, height};
  const RECT newDesktop = core_->VisibleDesktop();
  const std::vector<HWND> windows = core_->TopLevelWindows();
  for (HWND hwnd : windows) {
    RECT rect{};
    if (!GetWindowRect(hwnd, &rect)) continue;
    const RECT moved = FollowEdges(rect, oldScreen, oldDesktop, newScreen, newDesktop);
    if (!EqualRect(&moved, &rect)) {
      MoveWindow(hwnd, moved.left, moved.top, moved.right - moved.left, moved.bottom - moved.top, TRUE);
    }
  }
  for (HWND hwnd : windows) {
    if (!IsWindow(hwnd)) continue;
    SendMessageW(hwnd, WM_SETTINGCHANGE, SETTINGCHANGE_RESET, 0);
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  shell_->Chrome().Invalidate();
}
