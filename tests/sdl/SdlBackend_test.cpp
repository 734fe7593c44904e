// The real window under an X server (CTest starts an Xvfb server of its own): it opens, a key
// pressed on the desktop reaches the window procedure as the phone's key, and the X display shows
// the device screen.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <vector>

#include "dialogs/DialogHelpers.h"
#include "dialogs/DialogTestModule.h"
#include "platform/DeviceInspection.h"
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

std::unique_ptr<Device> OpenDevice(const TempDir& config) {
  std::string error;
  std::unique_ptr<SdlBackend> backend = SdlBackend::Open(DefaultDeviceProfile(), 2, error);
  if (backend == nullptr) {
    ADD_FAILURE() << error;
    return nullptr;
  }
  SdlBackend& window = *backend;
  DeviceOptions options;
  options.backend = std::move(backend);
  options.configDir = config.Path();
  auto device = std::make_unique<Device>(std::move(options));
  window.Show(std::nullopt, std::nullopt);
  return device;
}

// Presses the desktop's keys one after another, 300 ms apart, from SDL's timer thread, so each
// key meets the state the one before it left.
void PressKeysLater(std::vector<SDL_Keycode> keys) {
  static std::vector<SDL_Keycode> pending;
  pending = std::move(keys);
  SDL_InitSubSystem(SDL_INIT_TIMER);
  SDL_AddTimer(
      300,
      [](Uint32 interval, void*) -> Uint32 {
        SDL_Event press{};
        press.type = SDL_KEYDOWN;
        press.key.keysym.sym = pending.front();
        SDL_PushEvent(&press);
        pending.erase(pending.begin());
        return pending.empty() ? 0 : interval;
      },
      nullptr);
}

INT_PTR DemoProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      if (!InitSoftKeyDialog(dialog, nullptr, dialogtest::kBar, 13, TRUE)) EndDialog(dialog, -10);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == 45106) EndDialog(dialog, LOWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

TEST(SdlBackend, WindowIconComesFromThePngThatShips) {
  std::string error;
  std::unique_ptr<SdlBackend> backend = SdlBackend::Open(DefaultDeviceProfile(), 1, error);
  ASSERT_NE(backend, nullptr) << error;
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
  TempDir config;
  std::unique_ptr<Device> opened = OpenDevice(config);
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

  // The X server draws in its own time: on a busy machine the picture may come late.
  std::size_t colours = 0;
  for (int i = 0; i < 100 && colours <= 2; ++i) {
    device.Backend().WaitForInput(std::chrono::milliseconds(50));
    colours = ColoursOnDisplay();
  }
  EXPECT_GT(colours, 2u) << "the X display shows the device screen, not a blank";
}

// The full-screen dialog with its soft keys and menu, driven by the desktop's keys: F2 opens the
// right soft key's menu and 2 chooses its second entry.
TEST(SdlBackend, SoftKeyMenuOfAFullScreenDialog) {
  TempDir config;
  std::unique_ptr<Device> device = OpenDevice(config);
  ASSERT_NE(device, nullptr);
  dialogtest::Module module;
  RegisterResources(nullptr, &module);
  PressKeysLater({SDLK_F2, SDLK_2});
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &dialogtest::kDialog, nullptr, &DemoProc, 0), 45106);
}

}  // namespace
