// SHCreateMenuBar and SHFindMenuBar: soft-key bars from a soft-key layout (RCDATA) or a menu.
#include <optional>

#include "ShellState.h"
#include "platform/device.h"
#include "platform/menu.h"
#include "platform/shell.h"
#include "platform/window.h"

namespace {

// Each key record is seven little-endian words (14 bytes). The first word (the image) and the
// sixth (the zero word) are never read.
constexpr std::size_t kKeySize = 14;

// Little-endian: the bytes 0x34 0x12 give 0x1234. The caller must make sure that offset + 1 lies
// inside `bytes`.
WORD WordAt(std::span<const BYTE> bytes, std::size_t offset) {
  return static_cast<WORD>(bytes[offset] | (bytes[offset + 1] << 8));
}

std::u16string StringOf(const ResourceProvider& resources, UINT id) {
  auto text = resources.String(id);
  return text ? std::u16string(*text) : std::u16string();
}

// The layout: the menu id, the key count, then per key its image, command, state, style, caption
// string, a zero word and the index of its pop-up in the menu.
std::optional<std::vector<SoftKey>> DecodeLayout(const ResourceProvider& resources, HINSTANCE module,
                                                 std::span<const BYTE> bytes, HMENU* menu) {
  // Both size checks run before any key is read. A count of 3, for example, needs at least 4 + 3 *
  // 14 = 46 bytes.
  if (bytes.size() < 4) return std::nullopt;
  const std::size_t count = WordAt(bytes, 2);
  if (bytes.size() < 4 + kKeySize * count) return std::nullopt;
  *menu = LoadMenuW(module, MAKEINTRESOURCEW(WordAt(bytes, 0)));
  std::vector<SoftKey> keys;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t at = 4 + kKeySize * k;
    SoftKey key;
    key.command = WordAt(bytes, at + 2);
    key.state = static_cast<BYTE>(WordAt(bytes, at + 4));
    key.style = static_cast<BYTE>(WordAt(bytes, at + 6));
    // A caption id with no string gives an empty caption, not a failure.
    key.caption = StringOf(resources, WordAt(bytes, at + 8));
    const WORD popup = WordAt(bytes, at + 12);
    // Only drop-down keys get a pop-up. The index selects a top-level entry of the loaded menu.
    // GetSubMenu gives null when the menu did not load or the index is out of range.
    if ((key.style & TBSTYLE_DROPDOWN) && popup != NOMENU) key.popup = GetSubMenu(*menu, popup);
    keys.push_back(std::move(key));
  }
  return keys;
}

// A menu whose first two top-level entries are the keys.
std::optional<std::vector<SoftKey>> KeysOfMenu(HINSTANCE module, UINT id, HMENU* menu) {
  *menu = LoadMenuW(module, MAKEINTRESOURCEW(id));
  // A menu that fails to load fails this path. DecodeLayout, by contrast, still succeeds with a
  // null menu.
  if (*menu == nullptr) return std::nullopt;
  std::vector<SoftKey> keys;
  // Takes at most two keys, and fewer when the menu has fewer top-level entries.
  for (int position = 0; position < 2 && position < GetMenuItemCount(*menu); ++position) {
    WCHAR text[MAX_PATH] = {};
    MENUITEMINFOW info{};
    info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_TYPE;
    info.dwTypeData = text;
    info.cch = MAX_PATH;
    GetMenuItemInfoW(*menu, static_cast<UINT>(position), TRUE, &info);
    SoftKey key;
    key.command = info.wID;
    key.caption = text;
    key.popup = info.hSubMenu;
    key.state = TBSTATE_ENABLED;
    // An entry with a submenu becomes a drop-down key, so its pop-up can open from the bar.
    key.style = static_cast<BYTE>(TBSTYLE_AUTOSIZE | (info.hSubMenu != nullptr ? TBSTYLE_DROPDOWN : 0));
    keys.push_back(std::move(key));
  }
  return keys;
}

}  // namespace

BOOL SHCreateMenuBar(SHMENUBARINFO* info) {
  if (info == nullptr || !IsWindow(info->hwndParent)) return FALSE;
  // Cleared first, so every later failure leaves the caller with a null bar.
  info->hwndMB = nullptr;
  std::vector<SoftKey> keys;
  HMENU menu = nullptr;
  // An empty bar needs no resources and gets neither keys nor a menu.
  if (!(info->dwFlags & SHCMBF_EMPTYBAR)) {
    const ResourceProvider* resources = Device::Current().Shell().Resources(info->hInstRes);
    if (resources == nullptr) return FALSE;
    std::span<const BYTE> layout = resources->RcData(info->nToolBarId);
    // An RCDATA layout with this id is used when present. Only when none exists is the same id
    // loaded as a menu.
    auto decoded = !layout.empty() ? DecodeLayout(*resources, info->hInstRes, layout, &menu)
                                   : KeysOfMenu(info->hInstRes, info->nToolBarId, &menu);
    if (!decoded) {
      if (menu != nullptr) DestroyMenu(menu);
      return FALSE;
    }
    keys = std::move(*decoded);
  }
  // On success the bar receives the keys and the loaded menu; this function does not destroy the
  // menu.
  info->hwndMB = Device::Current().Shell().Bars().Create(info->hwndParent, std::move(keys), menu);
  return info->hwndMB != nullptr ? TRUE : FALSE;
}

HWND SHFindMenuBar(HWND owner) {
  const SoftKeyBar* bar = Device::Current().Shell().Bars().ForOwner(owner);
  return bar == nullptr ? nullptr : bar->window;
}
