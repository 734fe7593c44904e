// The menus: the main window's soft-key menu, the About screen's and the Select dialog's.
#include <array>

#include "platform/menu.h"
#include "platform/system.h"
#include "resources/CommandIds.h"
#include "resources/ResourceIds.h"
#include "resources/Resources.h"

namespace {

constexpr MenuItemResource Item(std::u16string_view text, UINT id, UINT flags = MF_STRING) {
  return {text, id, flags, nullptr, 0};
}

constexpr MenuItemResource Separator{u"", 0, MF_SEPARATOR, nullptr, 0};

template <std::size_t N>
constexpr MenuItemResource Popup(std::u16string_view text, const std::array<MenuItemResource, N>& items) {
  return {text, 0, MF_POPUP, items.data(), N};
}

// Menu 102. The "Recent" pop-up is appended to "File" at run time, "Help" to "Menu" on a Smartphone.
constexpr std::array FileItems{
    Item(u"Open", IDM_OPEN),
    Item(u"Save As Text", IDM_SAVE_AS_TEXT),
    Separator,
    Item(u"Properties", IDM_PROPERTIES),
    Item(u"Re-Flow", IDM_REFLOW),
    Separator,
};
constexpr std::array GoToItems{
    Item(u"First Page", IDM_FIRST_PAGE),
    Item(u"Previous Page", IDM_PREVIOUS_PAGE),
    Item(u"Next Page", IDM_NEXT_PAGE),
    Item(u"Last Page", IDM_LAST_PAGE),
    Separator,
    Item(u"Page", IDM_GOTO_PAGE),
};
constexpr std::array SearchItems{
    Item(u"Find", IDM_FIND),
    Item(u"Find Next", IDM_FIND_NEXT),
};
constexpr std::array PlaybackItems{
    Item(u"Start", IDM_PLAY_START),
    Item(u"Pause", IDM_PLAY_PAUSE),
    Item(u"Stop", IDM_PLAY_STOP),
    Separator,
    Item(u"by Page", IDM_PLAY_BY_PAGE, MF_CHECKED),
    Item(u"by Word", IDM_PLAY_BY_WORD),
    Item(u"by Line", IDM_PLAY_BY_LINE),
};
constexpr std::array OptionsItems{
    Item(u"General", IDM_GENERAL_SETTINGS),
    Item(u"Playback", IDM_PLAYBACK_SETTINGS),
    Item(u"Font", IDM_FONT),
    Item(u"Encoding", IDM_ENCODING),
    Separator,
    Item(u"Backlight On", IDM_BACKLIGHT),
    Item(u"Show Page", IDM_SHOW_PAGE),
    Separator,
    Item(u"About", IDM_ABOUT),
    Item(u"Exit", IDM_EXIT),
};
constexpr std::array MainMenuItems{
    Popup(u"File", FileItems),
    Popup(u"Go To", GoToItems),
    Popup(u"Search", SearchItems),
    Popup(u"Playback", PlaybackItems),
    Separator,
    Popup(u"Options", OptionsItems),
};
// The first entry belongs to the left soft key and is never shown as a menu.
constexpr std::array MainMenu{
    Item(u"Open", IDM_LEFT_SOFTKEY),
    Popup(u"Menu", MainMenuItems),
};

// Menu 45005, the About screen's "Menu" soft key; "Help" is appended on a Smartphone.
constexpr std::array AboutMenuItems{
    Item(u"Done", IDOK),
    Item(u"Next", IDM_NEXT),
    Item(u"Visit Website", IDM_VISIT_WEBSITE),
};
constexpr std::array AboutMenu{Popup(u"Menu", AboutMenuItems)};

// Menu 45115, the Select dialog's "Menu" soft key. Every "Type" entry ends the dialog like Cancel.
constexpr std::array SelectFileItems{
    Item(u"Properties", IDM_SELECT_PROPERTIES),
    Item(u"Beam", IDM_SELECT_BEAM),
    Item(u"Send via", IDM_SELECT_SEND),
};
constexpr std::array SelectTypeItems{
    Item(u"All Files (*)", IDCANCEL),
    Item(u"Any e-Book", IDCANCEL),
    Item(u"PDF (*.PDF)", IDCANCEL),
    Item(u"Text (*.TXT)", IDCANCEL),
};
constexpr std::array SelectSortItems{
    Item(u"Name", IDM_SORT_BY_NAME),
    Item(u"Date", IDM_SORT_BY_DATE),
    Item(u"Size", IDM_SORT_BY_SIZE),
    Item(u"Type", IDM_SORT_BY_TYPE),
};
constexpr std::array SelectMenuItems{
    Item(u"Cancel", IDCANCEL),
    Separator,
    Popup(u"File", SelectFileItems),
    Popup(u"Type", SelectTypeItems),
    Popup(u"Sort By", SelectSortItems),
    Separator,
    Item(u"Up Folder", IDM_SELECT_LOCATION),
    Item(u"My Device", IDM_SELECT_LOCATION),
    Item(u"Storage Card", IDM_SELECT_LOCATION),
    Item(u"My Documents", IDM_SELECT_LOCATION),
};
constexpr std::array SelectMenu{Popup(u"Menu", SelectMenuItems)};

struct MenuEntry {
  UINT id;
  std::span<const MenuItemResource> items;
};

constexpr std::array Menus{
    MenuEntry{IDR_MAIN_MENU, MainMenu},
    MenuEntry{IDR_NO_POPUPS, {}},
    MenuEntry{IDR_ABOUT_MENU, AboutMenu},
    MenuEntry{IDR_SELECT_MENU, SelectMenu},
};

}  // namespace

std::optional<std::span<const MenuItemResource>> FindMenu(UINT id) {
  for (const MenuEntry& menu : Menus) {
    if (menu.id == id) return menu.items;
  }
  return std::nullopt;
}
