// A module for the dialog tests: a two-key soft-key bar laid out as the viewer's bars are, its
// menu, the captions, and an empty full-screen dialog template.
#pragma once

#include <array>

#include "platform/menu.h"
#include "platform/resource.h"
#include "platform/window.h"

namespace dialogtest {

inline constexpr UINT kBar = 1108;
inline constexpr UINT kMenu = 45115;
inline constexpr UINT kMenuKey = 45115;

inline constexpr std::array<MenuItemResource, 3> kPopupItems{{
    {u"Cancel", 2, MF_STRING, nullptr, 0},
    {u"", 0, MF_SEPARATOR, nullptr, 0},
    {u"Sort by Name", 45106, MF_CHECKED, nullptr, 0},
}};
inline constexpr std::array<MenuItemResource, 1> kMenuItems{
    {{u"Menu", 0, MF_POPUP, kPopupItems.data(), kPopupItems.size()}}};

// Menu 45115; left key: command 1, "Up Folder" (1107); right key: command 45115, "Menu" (1000),
// pop-up 0.
inline constexpr std::array<BYTE, 32> kBarBytes{
    0x3B, 0xB0, 2,    0,    0xFE, 0xFF, 1, 0, 4,  0, 16,   0,    0x53, 0x04, 0, 0,
    0xFF, 0xFF, 0xFE, 0xFF, 0x3B, 0xB0, 4, 0, 24, 0, 0xE8, 0x03, 0,    0,    0, 0,
};

inline constexpr DialogTemplate kDialog{u"Select", WS_POPUP, 0, 0, 100, 80, u"System", 8, {}};

struct Module final : ResourceProvider {
  std::optional<std::u16string_view> String(UINT id) const override {
    switch (id) {
      case 1000:
        return u"Menu";
      case 1001:
        return u"Done";
      case 1005:
        return u"Help";
      case 1107:
        return u"Up Folder";
      default:
        return std::nullopt;
    }
  }
  std::optional<std::span<const MenuItemResource>> Menu(UINT id) const override {
    if (id == kMenu) return std::span<const MenuItemResource>(kMenuItems);
    return std::nullopt;
  }
  std::span<const BYTE> RcData(UINT id) const override {
    return id == kBar ? std::span<const BYTE>(kBarBytes) : std::span<const BYTE>();
  }
};

}  // namespace dialogtest
