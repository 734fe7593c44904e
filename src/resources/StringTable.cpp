// The string table.
#include <algorithm>
#include <array>

#include "resources/ResourceIds.h"
#include "resources/Resources.h"

namespace {

// One table row: an id and its UTF-16 text, viewed from a string literal with static storage, so
// the views FindString returns stay valid for the whole program.
struct StringEntry {
  UINT id;
  std::u16string_view text;
};

// The project's web address. None is published (the package's metainfo names none): without one
// the About screen has no web page and no "Visit Website".
#define FOLIAN_WEBSITE u""

// Sorted by id.
constexpr std::array Strings{
    StringEntry{IDS_ABOUT_TEXT, u"Folian Mobile 2.0\r\nby Quillane"},
    StringEntry{IDS_CLASS_NAME, u"QUILLANEFOLIAN"},
    StringEntry{IDS_HELP_MAIN, u"main"},
    StringEntry{IDS_HELP_PLAYBACK, u"playback"},
    StringEntry{IDS_HELP_GOTO, u"goto"},
    StringEntry{IDS_HELP_SETTINGS, u"settings"},
    StringEntry{IDS_HELP_LOGIN, u"login"},
    StringEntry{IDS_MENU, u"Menu"},
    StringEntry{IDS_DONE, u"Done"},
    StringEntry{IDS_NEXT, u"Next"},
    StringEntry{IDS_CANCEL, u"Cancel"},
    StringEntry{IDS_HELP, u"Help"},
    StringEntry{IDS_SAVE, u"Save"},
    StringEntry{IDS_EXPAND, u"Expand"},
    StringEntry{IDS_SELECT, u"Select"},
    StringEntry{IDS_FIND, u"Find"},
    StringEntry{IDS_UP_FOLDER, u"Up Folder"},
    StringEntry{IDS_HELP_FONT, u"font"},
    StringEntry{IDS_HELP_ABOUT, u"about"},
    StringEntry{IDS_WEBSITE, FOLIAN_WEBSITE},
    StringEntry{IDS_ABOUT_FAILED, u"Unable to open About Screen."},
    StringEntry{IDS_ABOUT_LEGAL,
                u"Copyright (c) Quillane.\r\n\r\nFolian Mobile is free software under the GNU General "
                u"Public License, version 2 or (at your option) any later version. It comes with no "
                u"warranty."},
    StringEntry{IDS_ABOUT_SUPPORT, u"For help on any screen, choose Menu, then Help."},
    StringEntry{IDS_ABOUT_WEB, u"Folian Mobile on the web:\r\n" FOLIAN_WEBSITE},
    StringEntry{IDS_HELP_FIND, u"find"},
    StringEntry{IDS_HELP_SAVE_AS, u"saveas"},
    StringEntry{IDS_MAIN_OPEN, u"Open"},
    StringEntry{IDS_MAIN_MENU, u"Menu"},
    StringEntry{IDS_DIALOG_DONE, u"Done"},
    StringEntry{IDS_DIALOG_CANCEL, u"Cancel"},
};

#undef FOLIAN_WEBSITE

// Orders entries by id alone and never compares text, which lets FindString probe with an entry
// that carries only an id.
constexpr bool ById(const StringEntry& a, const StringEntry& b) { return a.id < b.id; }
// adjacent_find with the negated order stops at the first pair whose ids are equal or fall, so a
// duplicate or misplaced entry fails the build instead of silently breaking the binary search
// below.
static_assert(std::adjacent_find(Strings.begin(), Strings.end(),
                                 [](const StringEntry& a, const StringEntry& b) { return !ById(a, b); }) ==
                  Strings.end(),
              "string ids must be unique and ascending");

}  // namespace

std::optional<std::u16string_view> FindString(UINT id) {
  // Binary search for the first entry whose id is not less than id.
  auto it = std::lower_bound(Strings.begin(), Strings.end(), StringEntry{id, {}}, ById);
  // When id is absent, lower_bound lands on the next larger id (for example in a gap between two
  // ids), so the equality check is needed; past the last id it gives end.
  if (it == Strings.end() || it->id != id) return std::nullopt;
  return it->text;
}
