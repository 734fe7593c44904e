// The whole viewer on a fresh headless device: its resources registered, started as the process
// entry starts it, driven by keys and commands, read back through pixels, menus and message boxes.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/FolianApp.h"
#include "app/MainWindow.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/HeadlessShell.h"
#include "platform/platform.h"
#include "resources/CommandIds.h"
#include "resources/Resources.h"
#include "support/DeviceFixture.h"

// Script steps: a key, typed text.
inline InputStep Key(UINT vk) {
  InputStep step;
  step.key = vk;
  return step;
}
inline InputStep Text(std::u16string text) {
  InputStep step;
  step.text = std::move(text);
  return step;
}

class AppTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    RegisterResources(Module(), &ViewerResources());
  }
  void TearDown() override {
    EndViewer();
    RegisterResources(Module(), nullptr);
    DeviceTest::TearDown();
  }

  static HINSTANCE Module() { return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x400000)); }
  static CFolianApp& App() { return *FolianApp; }
  static CFormat_General* Document() { return FolianApp->Document.get(); }

  // Starts the viewer as `folian <path>` would; an empty path starts it without a document, with
  // the Open command left in the queue.
  bool Start(const std::filesystem::path& path) {
    // A viewer closed earlier in the test left its quit request, which ends a process; a new
    // process starts without one.
    MSG quit{};
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    std::u16string line;
    for (char c : path.string()) line += static_cast<char16_t>(static_cast<unsigned char>(c));
    const bool started = StartViewer(Module(), line.data(), SW_SHOW);
    if (!path.empty()) headless::PumpUntilIdle();
    return started;
  }

  // Pumps until the open document's pagination has ended and its message has been handled.
  static bool WaitForPagination() {
    return headless::PumpUntil(
        [] {
          const CFormat_General* document = FolianApp->Document.get();
          return document != nullptr && document->paginationStatus != kPaginationInProgress &&
                 document->workerState == kWorkerIdle;
        },
        std::chrono::seconds(60));
  }

  static void Command(UINT id) {
    SendMessageW(FolianApp->MainWindow, WM_COMMAND, id, 0);
    headless::PumpUntilIdle();
  }

  static std::vector<RecordedMessageBox>& MessageBoxes() { return headless::Backend().MessageBoxes(); }

  std::filesystem::path WriteText(const std::string& name, const std::string& text) {
    const std::filesystem::path path = files_.Path() / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Numbered lines "Line 1 of the book." ... enough for many screens.
  std::filesystem::path WriteBook(const std::string& name, int lines) {
    std::string text;
    for (int i = 1; i <= lines; ++i) text += "Line " + std::to_string(i) + " of the book.\n";
    return WriteText(name, text);
  }
  const std::filesystem::path& Files() const { return files_.Path(); }

 private:
  TempDir files_;
};

// What the view shows at the bottom: the page indicator and the position bar.
class ViewProbe {
 public:
  // Whether the indicator line shows exactly `text`, drawn as the view draws it.
  static bool IndicatorReads(const std::u16string& text) {
    HWND window = FolianApp->MainWindow;
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ previousBitmap = SelectObject(memory, bitmap);
    HGDIOBJ previousFont = SelectObject(memory, FolianApp->Document->fontHandle);
    FillRect(memory, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT line{1, 0, client.right, client.bottom - 3};
    DrawTextW(memory, text.c_str(), static_cast<int>(text.size()), &line, DT_BOTTOM);
    TEXTMETRICW metrics{};
    GetTextMetricsW(memory, &metrics);
    // Twice the text's width: a longer indicator on screen differs from the expected white.
    SIZE extent{};
    GetTextExtentPoint32W(memory, text.c_str(), static_cast<int>(text.size()), &extent);
    bool same = true;
    for (int y = line.bottom - metrics.tmHeight; y < line.bottom && same; ++y) {
      for (int x = 1; x < std::min<int>(client.right, 1 + 2 * extent.cx) && same; ++x) {
        same = GetPixel(memory, x, y) == headless::ScreenPixel(origin.x + x, origin.y + y);
      }
    }
    SelectObject(memory, previousFont);
    SelectObject(memory, previousBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    return same;
  }

  // The colour of the client pixel (x, y).
  static COLORREF Pixel(int x, int y) {
    POINT point{x, y};
    ClientToScreen(FolianApp->MainWindow, &point);
    return headless::ScreenPixel(point.x, point.y);
  }
  static RECT Client() {
    RECT client{};
    GetClientRect(FolianApp->MainWindow, &client);
    return client;
  }
  // Whether the position bar is drawn: its second row holds the bar's colours at both ends.
  static bool PositionBarShown() {
    const RECT client = Client();
    const COLORREF done = GetSysColor(COLOR_ACTIVECAPTION);
    const COLORREF rest = GetSysColor(COLOR_INACTIVECAPTION);
    const COLORREF first = Pixel(1, client.bottom - 3);
    const COLORREF last = Pixel(client.right - 2, client.bottom - 3);
    return (first == done || first == rest) && last == rest;
  }
};

// The check mark of command `id` in the "Menu" soft key's pop-up.
inline bool MenuChecked(UINT id) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_STATE;
  if (!GetMenuItemInfoW(FolianApp->MainPopup(), id, FALSE, &info)) return false;
  return (info.fState & MFS_CHECKED) != 0;
}
