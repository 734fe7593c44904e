/*
 * Exercises the menu calls of the platform layer inside the device fixture. The tests build pop-up
 * menus by position and by command, then read ids, states and text back through GetMenuItemInfoW
 * via the Ids and StateOf helpers. They also check that check and enable calls return the earlier
 * state, how RemoveMenu and DestroyMenu treat a submenu, and that LoadMenuW builds a nested tree
 * from registered resources.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ShellTestSupport.h"
#include "platform/menu.h"
#include "platform/resource.h"
#include "support/DeviceFixture.h"

namespace {

using MenuTest = DeviceTest;

// The command ids of the entries, 0 for separators and pop-ups; empty for a dead menu.
std::vector<UINT> Ids(HMENU menu) {
  std::vector<UINT> ids;
  // The loop has no bound and stops at the first position GetMenuItemInfoW rejects, so n items
  // give n ids and a destroyed handle gives none at once.
  for (UINT position = 0;; ++position) {
    MENUITEMINFOW info{};
    info.fMask = MIIM_ID;
    if (!GetMenuItemInfoW(menu, position, TRUE, &info)) return ids;
    ids.push_back(info.wID);
  }
}

UINT StateOf(HMENU menu, UINT item, BOOL byPosition) {
  MENUITEMINFOW info{};
  info.fMask = MIIM_STATE;
  // All bits set marks a failed lookup so it cannot pass for a real state; CheckMenuItem returns
  // the same value below for a missing item.
  return GetMenuItemInfoW(menu, item, byPosition, &info) ? info.fState : 0xFFFFFFFF;
}

TEST_F(MenuTest, InsertAndRemoveByPositionAndByCommand) {
  HMENU menu = CreatePopupMenu();
  EXPECT_TRUE(Ids(menu).empty());
  AppendMenuW(menu, MF_STRING, 10, u"Ten");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, 5, u"Five");
  InsertMenuW(menu, 99, MF_BYPOSITION | MF_STRING, 20, u"Twenty");  // past the end: appended
  // At this point the order is 5, 10, separator, 20, so inserting before command 10 puts 7 in
  // second place.
  InsertMenuW(menu, 10, MF_BYCOMMAND | MF_STRING, 7, u"Seven");     // before command 10
  EXPECT_EQ(Ids(menu), (std::vector<UINT>{5, 7, 10, 0, 20}));
  // Unlike a position past the end, an unknown command has no append fallback, so the insert
  // fails.
  EXPECT_FALSE(InsertMenuW(menu, 99, MF_BYCOMMAND | MF_STRING, 8, u"Eight"));

  // Position 3 of {5, 7, 10, 0, 20} is the separator; after it and command 7 go, only three items
  // remain, so position 3 no longer exists.
  EXPECT_TRUE(RemoveMenu(menu, 3, MF_BYPOSITION));
  EXPECT_TRUE(RemoveMenu(menu, 7, MF_BYCOMMAND));
  EXPECT_FALSE(RemoveMenu(menu, 3, MF_BYPOSITION));
  EXPECT_EQ(Ids(menu), (std::vector<UINT>{5, 10, 20}));

  WCHAR text[4];
  MENUITEMINFOW info{};
  info.fMask = MIIM_TYPE;
  info.dwTypeData = text;
  // cch counts characters with the terminator, so four fit "Twe" plus null; on return cch holds
  // the full length of "Twenty", 6, without it.
  info.cch = 4;
  ASSERT_TRUE(GetMenuItemInfoW(menu, 2, TRUE, &info));
  EXPECT_EQ(std::u16string(text), u"Twe");
  EXPECT_EQ(info.cch, 6u);
  EXPECT_TRUE(DestroyMenu(menu));
  EXPECT_FALSE(AppendMenuW(menu, MF_STRING, 1, u"x"));
  EXPECT_EQ(GetMenuItemCount(menu), -1);
}

TEST_F(MenuTest, CheckMarksReportThePreviousStateAlsoInSubmenus) {
  HMENU menu = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  AppendMenuW(sub, MF_STRING | MF_CHECKED, 41, u"Checked");
  AppendMenuW(menu, MF_STRING, 40, u"Plain");
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"Sub");
  EXPECT_EQ(GetSubMenu(menu, 1), sub);
  EXPECT_EQ(GetSubMenu(menu, 0), nullptr);

  struct Case {
    UINT item;
    UINT flags;
    DWORD previous;
  } cases[] = {
      {40, MF_BYCOMMAND | MF_CHECKED, MF_UNCHECKED}, {40, MF_BYCOMMAND | MF_CHECKED, MF_CHECKED},
      {0, MF_BYPOSITION | MF_UNCHECKED, MF_CHECKED}, {41, MF_BYCOMMAND | MF_UNCHECKED, MF_CHECKED},
      {41, MF_BYCOMMAND | MF_CHECKED, MF_UNCHECKED}, {99, MF_BYCOMMAND | MF_CHECKED, 0xFFFFFFFF},
  };
  // The cases run in order and each depends on the last: the second check of 40 returns the check
  // just set, position 0 is command 40 again, and 41 is reached only through the submenu.
  for (const Case& c : cases) EXPECT_EQ(CheckMenuItem(menu, c.item, c.flags), c.previous) << c.item;
  // Command 40 ends unchecked from the position-0 case, while 41 ends checked from the final 41
  // case.
  EXPECT_EQ(StateOf(menu, 0, TRUE), MFS_UNCHECKED);
  EXPECT_EQ(StateOf(sub, 41, FALSE), MFS_CHECKED);
  EXPECT_EQ(EnableMenuItem(menu, 40, MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(StateOf(menu, 40, FALSE), MFS_GRAYED);

  // RemoveMenu keeps the submenu alive; DestroyMenu takes submenus along.
  EXPECT_TRUE(RemoveMenu(menu, 1, MF_BYPOSITION));
  EXPECT_EQ(GetMenuItemCount(sub), 1);
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"Sub");
  DestroyMenu(menu);
  // The submenu was attached again before DestroyMenu, so it dies with its parent and its count
  // becomes -1.
  EXPECT_EQ(GetMenuItemCount(sub), -1);
}

TEST_F(MenuTest, LoadMenuBuildsTheResourceTree) {
  shelltest::Module module;
  RegisterResources(nullptr, &module);
  HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCEW(shelltest::kMenu));
  ASSERT_NE(menu, nullptr);
  HMENU popup = GetSubMenu(menu, 0);
  // Ids reports 0 for both separators and pop-ups; position 2 is the nested pop-up read two lines
  // below.
  EXPECT_EQ(Ids(popup), (std::vector<UINT>{11, 0, 0, 15}));
  EXPECT_EQ(StateOf(popup, 15, FALSE), MFS_CHECKED);
  EXPECT_EQ(Ids(GetSubMenu(popup, 2)), (std::vector<UINT>{13, 14}));
  EXPECT_EQ(LoadMenuW(nullptr, MAKEINTRESOURCEW(601)), nullptr);
  DestroyMenu(menu);
}

}  // namespace
