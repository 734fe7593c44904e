// A small module of resources and a recording window for the shell tests.
#pragma once

#include <array>
#include <vector>

#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/resource.h"
#include "platform/shell.h"
#include "platform/window.h"

namespace shelltest {

// The resource ids that Module answers for: the bar's data, the menu, and the two caption strings.
// The two command values are those the shell tests expect to receive.
inline constexpr UINT kBar = 500;
inline constexpr UINT kMenu = 600;
inline constexpr UINT kLeftCommand = 21;
inline constexpr UINT kMenuCommand = 22;
inline constexpr UINT kGoCaption = 700;
inline constexpr UINT kMenuCaption = 701;

// Menu 600, pop-up 0: "Alpha" 11, separator, "Beta" {"Gamma" 13, "Delta" 14}, "Epsilon" 15 (checked).
inline constexpr std::array<MenuItemResource, 2> kBetaItems{{
    {u"Gamma", 13, MF_STRING, nullptr, 0},
    {u"Delta", 14, MF_STRING, nullptr, 0},
}};
inline constexpr std::array<MenuItemResource, 4> kPopupItems{{
    {u"Alpha", 11, MF_STRING, nullptr, 0},
    {u"", 0, MF_SEPARATOR, nullptr, 0},
    {u"Beta", 0, MF_POPUP, kBetaItems.data(), kBetaItems.size()},
    {u"Epsilon", 15, MF_CHECKED, nullptr, 0},
}};
// The top level holds one pop-up whose children are kPopupItems. Every level points into constexpr
// arrays with static storage, so the spans stay valid for the whole run.
inline constexpr std::array<MenuItemResource, 1> kMenuItems{
    {{u"Menu", 0, MF_POPUP, kPopupItems.data(), kPopupItems.size()}}};

// Two keys: "Go" sends 21; "Menu" (command 22) opens pop-up 0 of menu 600.
inline constexpr std::array<BYTE, 32> kBarBytes{
    0x58, 0x02, 2,  0,                                             // menu 600, two keys
    0xFE, 0xFF, 21, 0, 4, 0, 16, 0, 0xBC, 0x02, 0, 0, 0xFF, 0xFF,  // "Go" (string 700)
    0xFE, 0xFF, 22, 0, 4, 0, 24, 0, 0xBD, 0x02, 0, 0, 0,    0,     // "Menu" (string 701), pop-up 0
};

// Module serves this table only when it is asked for table 3.
inline constexpr std::array<AcceleratorEntry, 1> kAccelerators{{{FVIRTKEY | FCONTROL, 'A', 40003}}};

// Answers only the ids listed in its methods. Any other id gets nullopt or an empty span, which is
// how a missing resource is reported.
struct Module final : ResourceProvider {
  std::optional<std::u16string_view> String(UINT id) const override {
    if (id == kGoCaption) return u"Go";
    if (id == kMenuCaption) return u"Menu";
    if (id == 1005) return u"Help";
    return std::nullopt;
  }
  std::optional<std::span<const MenuItemResource>> Menu(UINT id) const override {
    if (id == kMenu) return std::span<const MenuItemResource>(kMenuItems);
    return std::nullopt;
  }
  std::span<const BYTE> RcData(UINT id) const override {
    return id == kBar ? std::span<const BYTE>(kBarBytes) : std::span<const BYTE>();
  }
  std::span<const AcceleratorEntry> Accelerators(UINT id) const override {
    return id == 3 ? std::span<const AcceleratorEntry>(kAccelerators) : std::span<const AcceleratorEntry>();
  }
};

// One recorded message with its parameters, kept in arrival order.
struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Messages of interest that reached the recording windows.
inline std::vector<Received>& Log() {
  // A function-local static, so every recording window and every test in the process shares one
  // log. MakeOwner clears it, so each owner starts with an empty log.
  static std::vector<Received> log;
  return log;
}

// Records only commands, hot keys and key presses, then hands every message to DefWindowProcW so
// the window otherwise behaves normally.
inline LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND || message == WM_HOTKEY || message == WM_KEYDOWN)
    Log().push_back({message, wParam, lParam});
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A shown, active top-level window titled `title`.
inline HWND MakeOwner(LPCWSTR title) {
  Log().clear();
  WNDCLASSW wc{};
  wc.lpfnWndProc = &RecordingProc;
  wc.lpszClassName = u"ShellTestOwner";
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, u"ShellTestOwner", title, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  SetForegroundWindow(hwnd);
  return hwnd;
}

// Builds the menu bar from the kBar data for owner and returns its window, or null if
// SHCreateMenuBar fails.
inline HWND MakeBar(HWND owner) {
  SHMENUBARINFO info{};
  info.cbSize = 36;
  info.hwndParent = owner;
  info.nToolBarId = kBar;
  return SHCreateMenuBar(&info) ? info.hwndMB : nullptr;
}

// The commands received from soft keys, menus and accelerators (not from controls).
inline std::vector<UINT> Commands() {
  std::vector<UINT> commands;
  for (const Received& r : Log()) {
    // A WM_COMMAND with lParam 0 comes from no control. The low word is the command, so a wParam
    // of 0x00010016 records 22.
    if (r.message == WM_COMMAND && r.lParam == 0) commands.push_back(static_cast<UINT>(r.wParam & 0xFFFF));
  }
  return commands;
}

}  // namespace shelltest
