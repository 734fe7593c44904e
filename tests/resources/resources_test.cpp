/*
 * Inspects the compiled-in resource tables directly, with no device: soft-key bar records, menu
 * trees, dialog templates, strings and accelerators. A bar record is a 4-byte header of two
 * little-endian words (menu id and key count) followed by one 14-byte record of seven words per
 * key. The Bars table is checked both byte for byte and by resolving each key's caption to a
 * string and its pop-up index to a populated pop-up in the bar's menu. Dialog checks require
 * unique ids, buddies in front of their up-down controls, and controls placed inside or near the
 * dialog.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/menu.h"
#include "platform/window.h"
#include "resources/ResourceIds.h"
#include "resources/Resources.h"

namespace {

struct ExpectedKey {
  WORD command;
  WORD caption;
  // For a key that opens a pop-up, this field holds the pop-up's index among the menu's top-level
  // items.
  WORD popup;  // 0xFFFF: a plain button
};

struct ExpectedBar {
  UINT id;
  WORD menu;
  ExpectedKey left;
  ExpectedKey right;
};

// The bars as the dialogs and the main window expect them.
const ExpectedBar Bars[] = {
    {102, 102, {40008, 40009, 0xFFFF}, {102, 40011, 1}}, {112, 45000, {45001, 40023, 0xFFFF}, {40024, 40026, 0xFFFF}},
    {1100, 45000, {1, 1001, 0xFFFF}, {2, 1003, 0xFFFF}}, {1101, 45005, {45002, 1002, 0xFFFF}, {45005, 1000, 0}},
    {1105, 45000, {1, 1010, 0xFFFF}, {2, 1003, 0xFFFF}}, {1106, 45000, {1, 1007, 0xFFFF}, {2, 1003, 0xFFFF}},
    {1108, 45115, {1, 1107, 0xFFFF}, {45115, 1000, 0}},
};

WORD WordAt(std::span<const BYTE> bytes, std::size_t offset) {
  // Words are little-endian: the byte at offset + 1 is the high byte.
  return static_cast<WORD>(bytes[offset] | (bytes[offset + 1] << 8));
}

struct DecodedKey {
  WORD image, command, state, style, caption, reserved, popup;
};

DecodedKey DecodeKey(std::span<const BYTE> bytes, std::size_t k) {
  // The 4-byte header comes first and each key takes 14 bytes, so key 1 starts at offset 18.
  const std::size_t at = 4 + 14 * k;
  return {WordAt(bytes, at),     WordAt(bytes, at + 2),  WordAt(bytes, at + 4), WordAt(bytes, at + 6),
          WordAt(bytes, at + 8), WordAt(bytes, at + 10), WordAt(bytes, at + 12)};
}

void ExpectKey(const DecodedKey& key, const ExpectedKey& expected) {
  EXPECT_EQ(key.image, 0xFFFE);
  EXPECT_EQ(key.command, expected.command);
  EXPECT_EQ(key.state, 4);
  // Every key carries the same image, state and reserved words. Only the style differs: 16 for a
  // plain button and 24 for a key with a pop-up.
  EXPECT_EQ(key.style, expected.popup == 0xFFFF ? 16 : 24);
  EXPECT_EQ(key.caption, expected.caption);
  EXPECT_EQ(key.reserved, 0);
  EXPECT_EQ(key.popup, expected.popup);
}

TEST(SoftKeyBars, BytesDecodeToTheirKeys) {
  for (const ExpectedBar& bar : Bars) {
    SCOPED_TRACE(bar.id);
    std::span<const BYTE> bytes = FindRcData(bar.id);
    // Two keys: 4 + 14 * 2 = 32 bytes.
    ASSERT_EQ(bytes.size(), 4u + 14u * 2u);
    EXPECT_EQ(WordAt(bytes, 0), bar.menu);
    EXPECT_EQ(WordAt(bytes, 2), 2);
    ExpectKey(DecodeKey(bytes, 0), bar.left);
    ExpectKey(DecodeKey(bytes, 1), bar.right);
  }
  // Id 1107 must have no bar record.
  EXPECT_TRUE(FindRcData(1107).empty());
}

TEST(SoftKeyBars, CaptionsAndPopupsResolve) {
  for (const ExpectedBar& bar : Bars) {
    SCOPED_TRACE(bar.id);
    std::span<const BYTE> bytes = FindRcData(bar.id);
    ASSERT_FALSE(bytes.empty());
    auto menu = FindMenu(WordAt(bytes, 0));
    ASSERT_TRUE(menu.has_value());
    for (std::size_t k = 0; k < 2; ++k) {
      DecodedKey key = DecodeKey(bytes, k);
      auto caption = FindString(key.caption);
      ASSERT_TRUE(caption.has_value()) << key.caption;
      EXPECT_FALSE(caption->empty());
      if (key.popup == 0xFFFF) continue;
      // The pop-up word is an index into the top-level items of the bar's own menu, so it has to
      // be in range and name a non-empty pop-up.
      ASSERT_LT(key.popup, menu->size());
      EXPECT_EQ((*menu)[key.popup].flags & MF_POPUP, MF_POPUP);
      EXPECT_FALSE((*menu)[key.popup].Items().empty());
    }
  }
}

// Pop-ups hold entries, separators nothing, and every other entry is a command with a caption.
void CheckMenuItems(std::span<const MenuItemResource> items, std::vector<std::u16string>& checked) {
  // The recursion collects the checked captions from every depth into one list, in menu order.
  for (const MenuItemResource& item : items) {
    if (item.flags & MF_SEPARATOR) {
      EXPECT_TRUE(item.text.empty());
      EXPECT_EQ(item.id, 0u);
      EXPECT_TRUE(item.Items().empty());
    } else if (item.flags & MF_POPUP) {
      EXPECT_FALSE(item.text.empty());
      EXPECT_FALSE(item.Items().empty()) << std::string(item.text.begin(), item.text.end());
      CheckMenuItems(item.Items(), checked);
    } else {
      EXPECT_FALSE(item.text.empty());
      EXPECT_NE(item.id, 0u);
      EXPECT_TRUE(item.Items().empty());
    }
    if (item.flags & MF_CHECKED) checked.emplace_back(item.text);
  }
}

TEST(Menus, EntriesAreWellFormed) {
  const std::pair<UINT, std::vector<std::u16string>> menus[] = {
      {102, {u"by Page"}},  // the only mark when the viewer starts
      {45000, {}},
      {45005, {}},
      {45115, {}},
  };
  for (const auto& [id, expectedChecked] : menus) {
    SCOPED_TRACE(id);
    auto menu = FindMenu(id);
    ASSERT_TRUE(menu.has_value());
    std::vector<std::u16string> checked;
    CheckMenuItems(*menu, checked);
    EXPECT_EQ(checked, expectedChecked);
  }
  // Bar 112 uses menu 45000, so no menu is stored under 112 itself.
  EXPECT_FALSE(FindMenu(112).has_value());
}

TEST(Menus, SelectSortEntriesAreDistinct) {
  auto menu = FindMenu(45115);
  ASSERT_TRUE(menu.has_value());
  // Only the items of the first top-level pop-up are searched. The test stops at the first item
  // captioned Sort By, and fails if there is none.
  for (const MenuItemResource& item : (*menu)[0].Items()) {
    if (item.text != u"Sort By") continue;
    std::set<UINT> ids;
    for (const MenuItemResource& entry : item.Items()) ids.insert(entry.id);
    // Duplicate ids would collapse in the set, making it smaller than the entry count.
    EXPECT_EQ(ids.size(), item.Items().size());
    return;
  }
  ADD_FAILURE() << "no Sort By pop-up";
}

bool IsBuddyAligned(const DialogControl& control) {
  // An up-down control that buddies itself and aligns left or right is placed beside its buddy
  // when the dialog is created, so its template position is not checked.
  return control.className == ClassUpDown && (control.style & UDS_AUTOBUDDY) &&
         (control.style & (UDS_ALIGNLEFT | UDS_ALIGNRIGHT));
}

struct TemplateCase {
  UINT id;
  bool offersHelp;  // its help topic is the string of the same id
};

const TemplateCase Templates[] = {
    {118, true},   {119, true},  {120, true},  {121, true},   {1200, true},  {1201, false},
    {1203, false}, {1400, true}, {1700, true}, {1800, false}, {1900, false},
};

TEST(DialogTemplates, ControlsAreReachable) {
  for (const TemplateCase& c : Templates) {
    SCOPED_TRACE(c.id);
    const DialogTemplate* dialog = FindDialogTemplate(c.id);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fontFace, u"System");
    EXPECT_EQ(dialog->fontSize, 8);
    EXPECT_FALSE(dialog->title.empty());
    if (c.offersHelp) {
      EXPECT_TRUE(FindString(c.id).has_value());
    }

    const bool scrolls = dialog->style & WS_VSCROLL;
    // A dialog that keeps its template size must show its controls whole; the others are made
    // full-screen and stretched, so a control only has to start inside (a border may overhang).
    const bool fixedSize = dialog->style & DS_MODALFRAME;
    std::set<UINT> ids;
    for (std::size_t i = 0; i < dialog->controls.size(); ++i) {
      const DialogControl& control = dialog->controls[i];
      SCOPED_TRACE(control.id);
      EXPECT_TRUE(control.style & WS_CHILD);
      if (control.id == IDC_STATIC) {
        EXPECT_EQ(control.className, ClassStatic);
      } else {
        EXPECT_TRUE(ids.insert(control.id).second) << "duplicate id";
      }
      EXPECT_GT(control.cx, 0);
      EXPECT_GT(control.cy, 0);
      // An auto-buddy up-down takes the control just before it in the template as its buddy, so it
      // can never be the first control.
      if (control.style & UDS_AUTOBUDDY) {
        ASSERT_GT(i, 0u);
        const DialogControl& buddy = dialog->controls[i - 1];
        EXPECT_TRUE(buddy.className == ClassEdit || buddy.className == ClassListBox);
        // A buddy that shows the up-down's number must be a number-only edit, and the number must
        // have no thousands separators, which such an edit could not accept.
        if (control.style & UDS_SETBUDDYINT) {
          EXPECT_TRUE(buddy.style & ES_NUMBER);
          EXPECT_TRUE(control.style & UDS_NOTHOUSANDS);
        }
      }
      if (fixedSize) {
        EXPECT_GE(control.x, 0);
        EXPECT_GE(control.y, 0);
        EXPECT_LE(control.x + control.cx, dialog->cx);
        EXPECT_LE(control.y + control.cy, dialog->cy);
      } else if (!IsBuddyAligned(control)) {
        // Stretched dialogs allow 2 units of overhang on the left and top.
        EXPECT_GE(control.x, -2);
        EXPECT_LT(control.x, dialog->cx);
        EXPECT_GE(control.y, -2);
        // A scrolling dialog may place controls below its visible height.
        if (!scrolls) {
          EXPECT_LT(control.y, dialog->cy);
        }
      }
    }
  }
  EXPECT_EQ(FindDialogTemplate(1202), nullptr);
}

TEST(Strings, ClassNameAndMissingIds) {
  EXPECT_EQ(FindString(3), u"QUILLANEFOLIAN");
  EXPECT_FALSE(FindString(1).has_value());
  EXPECT_FALSE(FindString(1006).has_value());
}

TEST(Accelerators, CtrlAOpensAboutAndCtrlQSendsIdOk) {
  const std::pair<WORD, WORD> expected[] = {{0x41, 40003}, {0x51, 1}};
  std::span<const AcceleratorEntry> table = FindAccelerators(3);
  ASSERT_EQ(table.size(), std::size(expected));
  for (const auto& [key, command] : expected) {
    // 0x41 and 0x51 are the virtual-key codes for A and Q. Each must appear once, found by key.
    auto it = std::find_if(table.begin(), table.end(), [key](const AcceleratorEntry& e) { return e.key == key; });
    ASSERT_NE(it, table.end()) << key;
    EXPECT_EQ(it->command, command);
    // FNOINVERT is masked out, so it may or may not be set. The rest must be exactly a virtual key
    // with Ctrl.
    EXPECT_EQ(it->flags & ~FNOINVERT, FVIRTKEY | FCONTROL);
  }
  EXPECT_TRUE(FindAccelerators(4).empty());
}

}  // namespace
