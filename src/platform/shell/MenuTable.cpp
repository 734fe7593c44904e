/*
 * Keeps each menu as a vector of entries keyed by its handle value. New handles come from a
 * counter that only counts up. An item is found either by position in one menu or by command id,
 * searched depth-first through submenus. MenuSlot pairs a menu with an index, so callers can reach
 * and edit the entry later through At.
 */
#include "MenuTable.h"

#include "platform/menu.h"

namespace {
std::uintptr_t Key(HMENU menu) { return reinterpret_cast<std::uintptr_t>(menu); }
}  // namespace

bool MenuEntry::IsSeparator() const { return (flags & MF_SEPARATOR) != 0; }
bool MenuEntry::IsEnabled() const { return !IsSeparator() && (flags & (MF_GRAYED | MF_DISABLED)) == 0; }

HMENU MenuTable::Create() {
  // Handles start at 0x20000 and only increase, so a handle used after Destroy finds nothing.
  const std::uintptr_t key = next_++;
  menus_.emplace(key, std::vector<MenuEntry>{});
  return reinterpret_cast<HMENU>(key);
}

bool MenuTable::Destroy(HMENU menu) {
  auto it = menus_.find(Key(menu));
  if (it == menus_.end()) return false;
  // The entries are moved out and the map slot erased before recursing. A submenu that leads back
  // to this handle then finds nothing and the recursion stops.
  std::vector<MenuEntry> entries = std::move(it->second);
  menus_.erase(it);
  for (const MenuEntry& entry : entries) {
    if (entry.submenu != nullptr) Destroy(entry.submenu);
  }
  return true;
}

std::vector<MenuEntry>* MenuTable::Entries(HMENU menu) {
  auto it = menus_.find(Key(menu));
  return it == menus_.end() ? nullptr : &it->second;
}

std::optional<MenuSlot> MenuTable::Locate(HMENU menu, UINT item, bool byPosition) {
  std::vector<MenuEntry>* entries = Entries(menu);
  if (entries == nullptr) return std::nullopt;
  if (byPosition) {
    if (item >= entries->size()) return std::nullopt;
    return MenuSlot{menu, item};
  }
  for (std::size_t i = 0; i < entries->size(); ++i) {
    const MenuEntry& entry = (*entries)[i];
    // A submenu entry is searched into but never matched by its own id. The first match in depth
    // order wins, so a duplicated command resolves to the earliest one.
    if (entry.submenu != nullptr) {
      if (auto inner = Locate(entry.submenu, item, false)) return inner;
    } else if (!entry.IsSeparator() && entry.id == item) {
      return MenuSlot{menu, i};
    }
  }
  return std::nullopt;
}

MenuEntry* MenuTable::At(const MenuSlot& slot) {
  std::vector<MenuEntry>* entries = Entries(slot.menu);
  if (entries == nullptr || slot.index >= entries->size()) return nullptr;
  return &(*entries)[slot.index];
}
