// The real window under an X server (CTest starts an Xvfb server of its own): it opens, a key
// pressed on the desktop reaches the window procedure as the phone's key, the X display shows the
// device screen once a frame is presented, and a dropped file reaches the main window.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/DialogHelpers.h"
#include "dialogs/DialogTestModule.h"
#include "platform/DeviceInspection.h"
#include "platform/DesktopInput.h"
#include "platform/DeviceCore.h"
#include "platform/device.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/window.h"
#include "sdl/XDisplay.h"
#include "support/DeviceFixture.h"

namespace {

std::vector<UINT>* keys = nullptr;

LRESULT RecordKeys(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN && keys != nullptr) keys->push_back(static_cast<UINT>(wParam));
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// One window for the whole run: a busy X server refuses connections that come in quick
// succession (EAGAIN, "Connection reset by peer"), and each start of SDL's video opens some, so
// the tests share one start rather than each making its own. Null when the window cannot open.
Device* SharedDevice() {
  static const TempDir config;
  static const std::unique_ptr<Device> device = [] {
    std::string error;
    std::unique_ptr<SdlBackend> backend = SdlBackend::Open(DefaultDeviceProfile(), 2, error);
    if (backend == nullptr) {
      ADD_FAILURE() << error;
      return std::unique_ptr<Device>();
    }
    SdlBackend& window = *backend;
    DeviceOptions options;
    options.backend = std::move(backend);
    options.configDir = config.Path();
    auto made = std::make_unique<Device>(std::move(options));
    window.Show(std::nullopt, std::nullopt);
    return made;
  }();
  return device.get();
}

// The desktop's keys the dialog test presses: each is pressed once the one before it has had its
// effect (the dialog is up, its menu is open), never after a time.
std::vector<SDL_Keycode> pendingKeys;

void PressNextKey() {
  if (pendingKeys.empty()) return;
  SDL_Event press{};
  press.type = SDL_KEYDOWN;
  press.key.keysym.sym = pendingKeys.front();
  pendingKeys.erase(pendingKeys.begin());
  SDL_PushEvent(&press);
}

INT_PTR DemoProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      if (!InitSoftKeyDialog(dialog, nullptr, dialogtest::kBar, 13, TRUE)) EndDialog(dialog, -10);
      PressNextKey();
      return TRUE;
    case WM_INITMENUPOPUP:
      PressNextKey();
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == 45106) EndDialog(dialog, LOWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

TEST(SdlBackend, WindowIconComesFromThePngThatShips) {
  Device* device = SharedDevice();
  ASSERT_NE(device, nullptr);
  auto* backend = static_cast<SdlBackend*>(&device->Backend());
  EXPECT_TRUE(backend->SetIcon(std::filesystem::path(FOLIAN_RESOURCE_DIR) / "folian-icon.png"));
  EXPECT_FALSE(backend->SetIcon(std::filesystem::path(FOLIAN_RESOURCE_DIR) / "no-such-icon.png"));
}

TEST(SdlBackend, AFreeSizeScreenTakesTheSizeOfTheWindowItIsShownIn) {
  TempDir config;
  std::string error;
  std::unique_ptr<SdlBackend> backend = SdlBackend::Open(*FindDeviceProfile("window"), 1, error);
  ASSERT_NE(backend, nullptr) << error;
  SdlBackend& window = *backend;
  DeviceOptions options;
  options.profile = FindDeviceProfile("window");
  options.backend = std::move(backend);
  options.configDir = config.Path();
  Device device(std::move(options));
  window.Show(2, SdlPlacement{10, 10, 400, 500});
  EXPECT_EQ(inspection::Screen().Width(), 200);
  EXPECT_EQ(inspection::Screen().Height(), 250);
  EXPECT_EQ(window.Placement().width, 400);
  EXPECT_EQ(window.Placement().height, 500);
}

TEST(SdlBackend, KeyReachesTheWindowAndTheDisplayShowsTheScreen) {
  Device* opened = SharedDevice();
  ASSERT_NE(opened, nullptr);
  Device& device = *opened;

  std::vector<UINT> seen;
  keys = &seen;
  WNDCLASSW wc{};
  wc.lpfnWndProc = &RecordKeys;
  wc.lpszClassName = u"SMOKE";
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND hwnd = CreateWindowExW(0, u"SMOKE", u"Smoke", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  SetFocus(hwnd);
  HDC dc = GetDC(hwnd);
  RECT rect{0, 0, 240, 200};
  FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DrawTextW(dc, u"Folian Mobile", -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  ReleaseDC(hwnd, dc);

  // The desktop's Page Down is the phone's Right key.
  SDL_Event press{};
  press.type = SDL_KEYDOWN;
  press.key.keysym.sym = SDLK_PAGEDOWN;
  ASSERT_EQ(SDL_PushEvent(&press), 1);
  MSG msg;
  for (int i = 0; i < 100 && seen.empty(); ++i) {
    // Waiting shows the screen in the window; the wait ends at once when nothing comes.
    device.Backend().WaitForInput(std::chrono::milliseconds(10));
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  keys = nullptr;
  ASSERT_EQ(seen, std::vector<UINT>{VK_RIGHT});

  // A frame counted as presented is on the display: one more after the key shows the screen.
  auto& backend = static_cast<SdlBackend&>(device.Backend());
  const std::uint64_t before = backend.PresentedFrames();
  device.Backend().WaitForInput(std::chrono::milliseconds(0));
  ASSERT_GT(backend.PresentedFrames(), before);
  EXPECT_GT(ColoursOnDisplay(), 2u) << "the X display shows the device screen, not a blank";
  DestroyWindow(hwnd);
}

struct Delivered {
  std::u16string dropped;
  std::vector<std::pair<UINT, bool>> keysWithShift;
};
Delivered* delivered = nullptr;

LRESULT RecordDropsAndKeys(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (delivered != nullptr && message == WM_DROPFILES) {
    const HDROP drop = reinterpret_cast<HDROP>(wParam);
    std::u16string path(DragQueryFileW(drop, 0, nullptr, 0) + 1, u'\0');
    path.resize(DragQueryFileW(drop, 0, path.data(), static_cast<UINT>(path.size())));
    DragFinish(drop);
    delivered->dropped = path;
  }
  if (delivered != nullptr && message == WM_KEYDOWN) {
    delivered->keysWithShift.emplace_back(static_cast<UINT>(wParam), Device::Current().Core().ShiftDown());
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A file dropped on the window reaches the program's main window as WM_DROPFILES with its path;
// Shift+Space arrives as Space with Shift held, for the accelerators.
TEST(SdlBackend, DroppedFileAndShiftSpaceReachTheMainWindow) {
  Device* device = SharedDevice();
  ASSERT_NE(device, nullptr);
  Delivered seen;
  delivered = &seen;
  WNDCLASSW wc{};
  wc.lpfnWndProc = &RecordDropsAndKeys;
  wc.lpszClassName = u"DROPS";
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND hwnd = CreateWindowExW(0, u"DROPS", u"Drops", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  SetFocus(hwnd);

  SDL_Event drop{};
  drop.type = SDL_DROPFILE;
  drop.drop.file = SDL_strdup("/home/reader/Bücher/Der Regen.txt");
  ASSERT_EQ(SDL_PushEvent(&drop), 1);
  SDL_Event press{};
  press.type = SDL_KEYDOWN;
  press.key.keysym.sym = SDLK_SPACE;
  press.key.keysym.mod = KMOD_LSHIFT;
  ASSERT_EQ(SDL_PushEvent(&press), 1);
  MSG msg;
  for (int i = 0; i < 100 && (seen.dropped.empty() || seen.keysWithShift.empty()); ++i) {
    device->Backend().WaitForInput(std::chrono::milliseconds(10));
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  delivered = nullptr;
  EXPECT_EQ(seen.dropped, u"/home/reader/Bücher/Der Regen.txt");
  EXPECT_EQ(seen.keysWithShift, (std::vector<std::pair<UINT, bool>>{{VK_SPACE, true}}));
  DestroyWindow(hwnd);
}

// The full-screen dialog with its soft keys and menu, driven by the desktop's keys: F2 opens the
// right soft key's menu and 2 chooses its second entry.
TEST(SdlBackend, SoftKeyMenuOfAFullScreenDialog) {
  Device* device = SharedDevice();
  ASSERT_NE(device, nullptr);
  dialogtest::Module module;
  RegisterResources(nullptr, &module);
  pendingKeys = {SDLK_F2, SDLK_2};
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &dialogtest::kDialog, nullptr, &DemoProc, 0), 45106);
}

}  // namespace
