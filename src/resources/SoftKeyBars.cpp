// The soft-key bars (RCDATA): each is the menu id, the key count and one 14-byte record per key,
// all unsigned 16-bit little-endian fields.
#include <array>

#include "platform/shell.h"
#include "platform/system.h"
#include "resources/CommandIds.h"
#include "resources/ResourceIds.h"
#include "resources/Resources.h"

namespace {

// One key before it is encoded into the bar's bytes.
struct SoftKey {
  UINT command;
  UINT caption;  // string id
  WORD popup;    // index of the pop-up in the bar's menu, or NOMENU
};

// NOMENU marks a key without a pop-up, which makes SoftKeyBar give it the plain style.
constexpr SoftKey Button(UINT command, UINT caption) { return {command, caption, NOMENU}; }
constexpr SoftKey DropDown(UINT command, UINT caption, WORD popup) { return {command, caption, popup}; }

constexpr std::size_t KeyCount = 2;
// Each bar is 4 + 14 × 2 = 32 bytes: the menu id, the key count, then two key records.
constexpr std::size_t KeySize = 14;
using SoftKeyBarBytes = std::array<BYTE, 4 + KeySize * KeyCount>;

// Writes the low byte first; anything above 16 bits is dropped. For example, 40009 (0x9C49) is
// written as 0x49, 0x9C.
constexpr void PutWord(SoftKeyBarBytes& bytes, std::size_t offset, UINT value) {
  bytes[offset] = static_cast<BYTE>(value & 0xFF);
  bytes[offset + 1] = static_cast<BYTE>((value >> 8) & 0xFF);
}

// Key 0 is the left soft key.
constexpr SoftKeyBarBytes SoftKeyBar(UINT menu, SoftKey left, SoftKey right) {
  SoftKeyBarBytes bytes{};
  PutWord(bytes, 0, menu);
  PutWord(bytes, 2, KeyCount);
  const std::array keys{left, right};
  for (std::size_t k = 0; k < KeyCount; ++k) {
    // Key 0 starts at byte 4 and key 1 at byte 18.
    const std::size_t at = 4 + KeySize * k;
    // A key gets TBSTYLE_DROPDOWN only when it names a pop-up.
    const bool dropDown = keys[k].popup != NOMENU;
    PutWord(bytes, at, I_IMAGENONE);
    PutWord(bytes, at + 2, keys[k].command);
    PutWord(bytes, at + 4, TBSTATE_ENABLED);
    PutWord(bytes, at + 6, dropDown ? TBSTYLE_AUTOSIZE | TBSTYLE_DROPDOWN : TBSTYLE_AUTOSIZE);
    PutWord(bytes, at + 8, keys[k].caption);
    PutWord(bytes, at + 10, 0);
    // This is the pop-up's index within the bar's menu. For MainBar, 1 selects "Menu", because
    // entry 0 of menu 102 is the left soft key's "Open".
    PutWord(bytes, at + 12, keys[k].popup);
  }
  return bytes;
}

constexpr SoftKeyBarBytes MainBar =
    SoftKeyBar(IDR_MAIN_MENU, Button(IDM_LEFT_SOFTKEY, IDS_MAIN_OPEN), DropDown(IDM_MAIN_MENU, IDS_MAIN_MENU, 1));
// Bars whose keys open no pop-up name the empty menu IDR_NO_POPUPS.
constexpr SoftKeyBarBytes DialogBar =
    SoftKeyBar(IDR_NO_POPUPS, Button(IDM_DONE, IDS_DIALOG_DONE), Button(IDM_DIALOG_CANCEL, IDS_DIALOG_CANCEL));
constexpr SoftKeyBarBytes FontBar = SoftKeyBar(IDR_NO_POPUPS, Button(IDOK, IDS_DONE), Button(IDCANCEL, IDS_CANCEL));
constexpr SoftKeyBarBytes AboutBar =
    SoftKeyBar(IDR_ABOUT_MENU, Button(IDM_NEXT, IDS_NEXT), DropDown(IDM_ABOUT_MENU, IDS_MENU, 0));
constexpr SoftKeyBarBytes FindBar = SoftKeyBar(IDR_NO_POPUPS, Button(IDOK, IDS_FIND), Button(IDCANCEL, IDS_CANCEL));
constexpr SoftKeyBarBytes SaveBar = SoftKeyBar(IDR_NO_POPUPS, Button(IDOK, IDS_SAVE), Button(IDCANCEL, IDS_CANCEL));
constexpr SoftKeyBarBytes SelectBar =
    SoftKeyBar(IDR_SELECT_MENU, Button(IDOK, IDS_UP_FOLDER), DropDown(IDM_SELECT_MENU, IDS_MENU, 0));

struct RcDataEntry {
  UINT id;
  std::span<const BYTE> bytes;
};

constexpr std::array RcData{
    RcDataEntry{IDR_MAIN_MENU, MainBar},    RcDataEntry{IDR_DIALOG_BAR, DialogBar}, RcDataEntry{IDR_FONT_BAR, FontBar},
    RcDataEntry{IDR_ABOUT_BAR, AboutBar},   RcDataEntry{IDR_FIND_BAR, FindBar},     RcDataEntry{IDR_SAVE_BAR, SaveBar},
    RcDataEntry{IDR_SELECT_BAR, SelectBar},
};

}  // namespace

// A linear search; an unknown id gives an empty span.
std::span<const BYTE> FindRcData(UINT id) {
  for (const RcDataEntry& entry : RcData) {
    if (entry.id == id) return entry.bytes;
  }
  return {};
}
