// The menus of the device: each handle names a list of entries; a submenu entry holds the handle
// of another menu. Handles are never reused.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

struct MenuEntry {
  std::u16string text;
  UINT id = 0;
  UINT flags = 0;  // MF_SEPARATOR, MF_POPUP, MF_CHECKED, MF_GRAYED, MF_DISABLED
  HMENU submenu = nullptr;

  bool IsSeparator() const;
  bool IsEnabled() const;
};

// Where an entry lives: its menu and its index there.
struct MenuSlot {
  HMENU menu;
  std::size_t index;
};

class MenuTable {
 public:
  HMENU Create();
  // Destroys the menu and, recursively, its submenus.
  bool Destroy(HMENU menu);
  std::vector<MenuEntry>* Entries(HMENU menu);
  // The entry named by position in `menu`, or by command in `menu` and its submenus.
  std::optional<MenuSlot> Locate(HMENU menu, UINT item, bool byPosition);
  MenuEntry* At(const MenuSlot& slot);

 private:
  std::map<std::uintptr_t, std::vector<MenuEntry>> menus_;
  std::uintptr_t next_ = 0x20000;
};
