// The menu calls over the device's menu table.
#include <algorithm>

#include "MenuTable.h"
#include "ShellState.h"
#include "platform/device.h"
#include "platform/menu.h"
#include "platform/resource.h"

namespace {

MenuTable& Table() { return Device::Current().Shell().Menus(); }

// Only these state bits, plus MF_POPUP and MF_SEPARATOR, are stored on an entry. Flags such as
// MF_BYPOSITION are dropped.
constexpr UINT kStateBits = MF_CHECKED | MF_GRAYED | MF_DISABLED;

// A popup entry keeps its submenu handle with id 0. A separator keeps neither an id nor text.
MenuEntry EntryOf(UINT flags, UINT_PTR item, LPCWSTR text) {
  MenuEntry entry;
  entry.flags = flags & (kStateBits | MF_POPUP | MF_SEPARATOR);
  if (flags & MF_POPUP) {
    entry.submenu = reinterpret_cast<HMENU>(item);
  } else if (!(flags & MF_SEPARATOR)) {
    entry.id = static_cast<UINT>(item);
  }
  if (!(flags & MF_SEPARATOR) && text != nullptr) entry.text = text;
  return entry;
}

bool Insert(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCWSTR text) {
  // A popup must name an existing menu. The entry then refers to that menu, so DeleteMenu or
  // destroying the parent also destroys it.
  if ((flags & MF_POPUP) && Table().Entries(reinterpret_cast<HMENU>(item)) == nullptr) return false;
  MenuSlot slot{menu, 0};
  if (flags & MF_BYPOSITION) {
    std::vector<MenuEntry>* entries = Table().Entries(menu);
    if (entries == nullptr) return false;
    // Positions past the end append. AppendMenuW passes 0xFFFFFFFF, which clamps to the entry
    // count.
    slot.index = std::min<std::size_t>(position, entries->size());
  } else {
    // By command, the new entry goes just before the matching entry, in whichever menu or submenu
    // holds it.
    auto found = Table().Locate(menu, position, false);
    if (!found) return false;
    slot = *found;
  }
  // slot.menu was found through Entries or Locate, so it exists here.
  std::vector<MenuEntry>& entries = *Table().Entries(slot.menu);
  entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(slot.index), EntryOf(flags, item, text));
  return true;
}

// Takes the entry out; its submenu is destroyed when `destroy` is set.
bool Remove(HMENU menu, UINT position, UINT flags, bool destroy) {
  auto slot = Table().Locate(menu, position, (flags & MF_BYPOSITION) != 0);
  if (!slot) return false;
  std::vector<MenuEntry>& entries = *Table().Entries(slot->menu);
  // The submenu handle is read before the erase removes the entry.
  const HMENU submenu = entries[slot->index].submenu;
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(slot->index));
  if (destroy && submenu != nullptr) Table().Destroy(submenu);
  return true;
}

MenuEntry* Find(HMENU menu, UINT item, UINT flags) {
  auto slot = Table().Locate(menu, item, (flags & MF_BYPOSITION) != 0);
  return slot ? Table().At(*slot) : nullptr;
}

// Each popup's submenu is built depth-first before its entry is appended to `menu`. Loading stops
// with false at the first entry that fails.
bool Load(HMENU menu, std::span<const MenuItemResource> items) {
  for (const MenuItemResource& item : items) {
    UINT_PTR value = item.id;
    if (item.flags & MF_POPUP) {
      HMENU submenu = Table().Create();
      if (!Load(submenu, item.Items())) return false;
      value = reinterpret_cast<UINT_PTR>(submenu);
    }
    // Held in a std::u16string so that c_str hands Insert a null-terminated pointer.
    const std::u16string text(item.text);
    if (!Insert(menu, 0xFFFFFFFF, item.flags | MF_BYPOSITION, value, text.c_str())) return false;
  }
  return true;
}

}  // namespace

HMENU CreateMenu() { return Table().Create(); }
HMENU CreatePopupMenu() { return Table().Create(); }
BOOL DestroyMenu(HMENU menu) { return Table().Destroy(menu) ? TRUE : FALSE; }

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCWSTR text) {
  return Insert(menu, position, flags, item, text) ? TRUE : FALSE;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR item, LPCWSTR text) {
  return Insert(menu, 0xFFFFFFFF, flags | MF_BYPOSITION, item, text) ? TRUE : FALSE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return Remove(menu, position, flags, false) ? TRUE : FALSE; }
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return Remove(menu, position, flags, true) ? TRUE : FALSE; }

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  MenuEntry* entry = Find(menu, item, flags);
  // 0xFFFFFFFF reports an unknown menu or item; otherwise the previous MF_CHECKED bit is returned.
  if (entry == nullptr) return 0xFFFFFFFF;
  const DWORD previous = entry->flags & MF_CHECKED;
  // Only the check bit changes, and the grayed and disabled bits are kept. Passing MF_UNCHECKED
  // (0) clears the check.
  entry->flags = (entry->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return previous;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  MenuEntry* entry = Find(menu, item, flags);
  if (entry == nullptr) return 0xFFFFFFFF;
  // Returns the old grayed and disabled bits and replaces both with those in `flags`, so
  // MF_ENABLED (0) clears both.
  const UINT previous = entry->flags & (MF_GRAYED | MF_DISABLED);
  entry->flags = (entry->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return previous;
}

HMENU GetSubMenu(HMENU menu, int position) {
  if (position < 0) return nullptr;
  // A negative position is refused before the cast, which would otherwise turn -1 into 0xFFFFFFFF.
  MenuEntry* entry = Find(menu, static_cast<UINT>(position), MF_BYPOSITION);
  return entry == nullptr ? nullptr : entry->submenu;
}

int GetMenuItemCount(HMENU menu) {
  const std::vector<MenuEntry>* entries = Table().Entries(menu);
  // Returns -1 for an unknown menu.
  return entries == nullptr ? -1 : static_cast<int>(entries->size());
}

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info) {
  const MenuEntry* entry = Find(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
  if (entry == nullptr || info == nullptr) return FALSE;
  if (info->fMask & MIIM_ID) info->wID = entry->id;
  if (info->fMask & MIIM_STATE) {
    // Grayed and disabled both report as MFS_GRAYED.
    info->fState = (entry->flags & MF_CHECKED) | ((entry->flags & (MF_GRAYED | MF_DISABLED)) ? MFS_GRAYED : 0);
  }
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = entry->submenu;
  if (info->fMask & MIIM_TYPE) {
    info->fType = entry->IsSeparator() ? MFT_SEPARATOR : MFT_STRING;
    if (info->dwTypeData != nullptr && info->cch > 0) {
      // Copies at most cch - 1 characters and terminates them. cch is then set to the full text
      // length, so truncation shows: "Options" with cch 4 copies "Opt" and sets cch to 7.
      const std::size_t n = std::min<std::size_t>(entry->text.size(), info->cch - 1);
      entry->text.copy(info->dwTypeData, n);
      info->dwTypeData[n] = u'\0';
    }
    info->cch = static_cast<UINT>(entry->text.size());
  }
  return TRUE;
}

HMENU LoadMenuW(HINSTANCE module, LPCWSTR name) {
  const ResourceProvider* resources = Device::Current().Shell().Resources(module);
  auto id = ResourceIdOf(name);
  if (resources == nullptr || !id) return nullptr;
  auto items = resources->Menu(*id);
  if (!items) return nullptr;
  // The menu is created first so Load can append to it. On failure Destroy removes it together
  // with any submenus already attached.
  HMENU menu = Table().Create();
  if (!Load(menu, *items)) {
    Table().Destroy(menu);
    return nullptr;
  }
  return menu;
}
