// The real window under an X server (run by CTest through xvfb-run): it opens, a key pressed on
// the desktop reaches the window procedure as the phone's key, and the X display shows the
// device screen.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <vector>

#include "platform/device.h"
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

TEST(SdlBackend, KeyReachesTheWindowAndTheDisplayShowsTheScreen) {
  std::string error;
  std::unique_ptr<SdlBackend> backend = SdlBackend::Open(DefaultDeviceProfile(), 2, error);
  ASSERT_NE(backend, nullptr) << error;
  TempDir config;
  DeviceOptions options;
  options.backend = std::move(backend);
  options.configDir = config.Path();
  Device device(std::move(options));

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

  device.Backend().WaitForInput(std::chrono::milliseconds(50));
  EXPECT_GT(ColoursOnDisplay(), 2u) << "the X display shows the device screen, not a blank";
}

}  // namespace
