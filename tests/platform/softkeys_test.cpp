/*
 * Tests the two-key soft menu bar that the headless device builds for an owner window. It covers
 * the captions and commands of the keys, the popup under the right key and how the keypad moves
 * through it, and TrackPopupMenuEx. It also covers the Back-key override, a bar dying with its
 * owner, accelerators with a modifier, LoadStringW, and the wait cursor in the title strip. The
 * fixture registers resources, creates the owner and its bar, then pumps until idle so the bar is
 * drawn before any test reads the screen. Commands() and Log() from shelltest collect what the
 * owner receives, and cases that compare them clear Log() first.
 */
#include <gtest/gtest.h>

#include "platform/DeviceCore.h"
#include "platform/ShellTestSupport.h"
#include "platform/cursor.h"
#include "platform/headless/HeadlessShell.h"
#include "platform/headless/InputScript.h"
#include "platform/platform.h"
#include "support/DeviceFixture.h"

namespace {

using namespace shelltest;

class SoftKeys : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    // Resources are registered before the owner and bar are made, so MakeBar and the later
    // null-module LoadMenuW, LoadAcceleratorsW and LoadStringW calls can find them.
    RegisterResources(nullptr, &module_);
    owner_ = MakeOwner(u"Owner");
    bar_ = MakeBar(owner_);
    ASSERT_NE(bar_, nullptr);
    headless::PumpUntilIdle();
  }

  // module_ receives the registration and lives as long as the test.
  Module module_;
  HWND owner_ = nullptr;
  HWND bar_ = nullptr;
};

// The left key is pressed three ways: PressSoftKey(0), VK_TSOFT1 and a click on the bar's left
// half. Each press gives kLeftCommand, hence three entries.
TEST_F(SoftKeys, BarFromLayoutShowsCaptionsAndSendsCommands) {
  EXPECT_EQ(SHFindMenuBar(owner_), bar_);
  EXPECT_EQ(headless::SoftKeyCaptions(), (std::vector<std::u16string>{u"Go", u"Menu"}));
  EXPECT_EQ(headless::TitleText(), u"Owner");
  EXPECT_TRUE(headless::PressSoftKey(0));
  headless::PressKey(VK_TSOFT1);
  // A click on the left half of the bar presses the left key.
  SendMessageW(bar_, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 5));
  headless::PumpUntilIdle();
  EXPECT_EQ(Commands(), (std::vector<UINT>{kLeftCommand, kLeftCommand, kLeftCommand}));

  // The device draws the strips: the title strip and the bar are not white.
  const int height = device().Profile().screenHeight;
  // (1, 1) lies in the title strip and (1, height - 2) in the bar; neither may be left white.
  EXPECT_NE(headless::ScreenPixel(1, 1), RGB(255, 255, 255));
  EXPECT_NE(headless::ScreenPixel(1, height - 2), RGB(255, 255, 255));
}

// TBIF_LPARAM returns the right key's popup handle, and an unknown id such as 99 gives -1. After
// the left key's command becomes 31, a second set addressed to kLeftCommand finds no such button
// and returns 0.
TEST_F(SoftKeys, ButtonInfoChangesCaptionCommandAndGivesThePopup) {
  TBBUTTONINFOW info{};
  info.cbSize = 32;
  info.dwMask = TBIF_LPARAM;
  EXPECT_EQ(SendMessageW(bar_, TB_GETBUTTONINFO, kMenuCommand, reinterpret_cast<LPARAM>(&info)), 1);
  HMENU popup = reinterpret_cast<HMENU>(info.lParam);
  EXPECT_EQ(GetMenuItemCount(popup), 4);
  EXPECT_EQ(SendMessageW(bar_, TB_GETBUTTONINFO, 99, reinterpret_cast<LPARAM>(&info)), -1);

  WCHAR caption[] = u"Stop";
  info.dwMask = TBIF_TEXT | TBIF_COMMAND;
  info.idCommand = 31;
  info.pszText = caption;
  EXPECT_NE(SendMessageW(bar_, TB_SETBUTTONINFO, kLeftCommand, reinterpret_cast<LPARAM>(&info)), 0);
  EXPECT_EQ(headless::SoftKeyCaptions().front(), u"Stop");
  headless::PressSoftKey(0);
  EXPECT_EQ(Commands(), (std::vector<UINT>{31}));
  EXPECT_EQ(SendMessageW(bar_, TB_SETBUTTONINFO, kLeftCommand, reinterpret_cast<LPARAM>(&info)), 0);
}

// The popup lists Alpha, a separator, Beta and Epsilon. Two Downs go from Alpha past the separator
// to Beta, then to Epsilon (15). Up from the first entry wraps to Epsilon. Right on Beta enters
// its submenu, where the cases reach 13 and 14. Back or the right soft key closes everything
// without a command.
TEST_F(SoftKeys, KeypadChoosesFromThePopup) {
  struct Case {
    std::vector<UINT> keys;
    std::vector<UINT> commands;
  } cases[] = {
      {{VK_RETURN}, {11}},
      {{VK_DOWN, VK_DOWN, VK_RETURN}, {15}},  // the separator is skipped
      {{VK_UP, VK_RETURN}, {15}},             // wraps to the last entry
      {{VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN}, {14}},
      {{'2', '1'}, {13}},  // numbers skip separators
      {{'3'}, {15}},
      {{VK_DOWN, VK_RIGHT, VK_LEFT, VK_TBACK}, {}},
      {{VK_TSOFT2}, {}},
  };
  for (const Case& c : cases) {
    Log().clear();
    ASSERT_TRUE(headless::PressSoftKey(1));
    // Each case reopens the popup; an empty MenuEntries afterwards shows that it closed.
    ASSERT_EQ(headless::MenuEntries(), (std::vector<std::u16string>{u"Alpha", u"", u"Beta", u"Epsilon"}));
    for (UINT key : c.keys) headless::PressKey(key);
    EXPECT_TRUE(headless::MenuEntries().empty());
    EXPECT_EQ(Commands(), c.commands) << c.keys.size() << " keys from " << c.keys.front();
  }
}

TEST_F(SoftKeys, PopupIsDrawnAboveTheBarAndTakesClicks) {
  const RECT desktop = device().Core().VisibleDesktop();
  ASSERT_EQ(headless::ScreenPixel(desktop.right - 1, desktop.bottom - 1), RGB(255, 255, 255));
  headless::PressSoftKey(1);
  // Its border stands on the bar at the right edge, under the right soft key.
  EXPECT_EQ(headless::ScreenPixel(desktop.right - 1, desktop.bottom - 1), RGB(0, 0, 0));
  headless::PressKey(VK_DOWN);
  // The selection reports index 2 because Down passes over the separator at index 1.
  EXPECT_EQ(headless::MenuSelection(), 2);

  HWND popup = FindWindowW(u"menu_popup", nullptr);
  ASSERT_NE(popup, nullptr);
  RECT frame{};
  GetWindowRect(popup, &frame);
  // The last entry lies just above the bottom border.
  SendMessageW(popup, WM_LBUTTONDOWN, 0, MAKELPARAM(5, static_cast<WORD>(frame.bottom - frame.top - 4)));
  headless::PumpUntilIdle();
  EXPECT_EQ(Commands(), (std::vector<UINT>{15}));
  EXPECT_EQ(headless::ScreenPixel(desktop.right - 1, desktop.bottom - 1), RGB(255, 255, 255));
}

// TrackPopupMenuEx returns only after the queued key chooses. With TPM_RETURNCMD it returns the
// chosen id (15) and posts nothing; without it, it returns TRUE and posts 11 to the owner. Back
// gives 0. The pump delivers any posted command before Commands() is read.
TEST_F(SoftKeys, TrackPopupMenuWaitsForTheChoice) {
  HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCEW(kMenu));
  HMENU popup = GetSubMenu(menu, 0);
  struct Case {
    UINT flags;
    UINT key;
    BOOL result;
    std::vector<UINT> posted;
  } cases[] = {
      {TPM_RETURNCMD | TPM_BOTTOMALIGN, '3', 15, {}},
      {TPM_BOTTOMALIGN, '1', TRUE, {11}},
      {TPM_RETURNCMD, VK_TBACK, 0, {}},
  };
  for (const Case& c : cases) {
    Log().clear();
    // The step's condition holds only once the popup lists entries, so the key reaches the menu
    // rather than the owner.
    headless::QueueInput({InputStep{c.key, u"", [] { return !headless::MenuEntries().empty(); }, {}, {}}});
    EXPECT_EQ(TrackPopupMenuEx(popup, c.flags, 0, 200, owner_, nullptr), c.result) << c.key;
    headless::PumpUntilIdle();
    EXPECT_EQ(Commands(), c.posted);
  }
  DestroyMenu(menu);
}

// Without an override, Back reaches the owner as a single WM_KEYDOWN. After the override, it
// arrives as two messages: a WM_HOTKEY carrying the key-down, then one carrying MOD_KEYUP.
TEST_F(SoftKeys, BackOverrideReachesTheOwnerAsHotKey) {
  headless::PressKey(VK_TBACK);
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].message, static_cast<UINT>(WM_KEYDOWN));

  Log().clear();
  const WORD flags = SHMBOF_NODEFAULT | SHMBOF_NOTIFY;
  SendMessageW(bar_, SHCMBM_OVERRIDEKEY, VK_TBACK, MAKELPARAM(flags, flags));
  headless::PressKey(VK_TBACK);
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_EQ(Log()[0].message, static_cast<UINT>(WM_HOTKEY));
  EXPECT_EQ(Log()[0].lParam, MAKELPARAM(0, VK_TBACK));
  EXPECT_EQ(Log()[1].lParam, MAKELPARAM(MOD_KEYUP, VK_TBACK));
}

// Destroying the owner also destroys its bar, clears the captions and makes soft-key presses fail.
TEST_F(SoftKeys, BarDiesWithItsOwner) {
  DestroyWindow(owner_);
  EXPECT_FALSE(IsWindow(bar_));
  EXPECT_TRUE(headless::SoftKeyCaptions().empty());
  EXPECT_FALSE(headless::PressSoftKey(0));
}

TEST_F(SoftKeys, AcceleratorsFollowTheControlKey) {
  HACCEL table = LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(3));
  ASSERT_NE(table, nullptr);
  const MSG key{owner_, WM_KEYDOWN, 'A', 0, 0, {}};
  EXPECT_EQ(TranslateAcceleratorW(owner_, table, &key), 0);
  // The 'A' entry matches only once the device's modifier is on; 'Q' never matches, so exactly one
  // command is sent.
  device().Core().SetModifiers(true);
  EXPECT_EQ(TranslateAcceleratorW(owner_, table, &key), 1);
  const MSG other{owner_, WM_KEYDOWN, 'Q', 0, 0, {}};
  EXPECT_EQ(TranslateAcceleratorW(owner_, table, &other), 0);
  EXPECT_EQ(Commands(), (std::vector<UINT>{40003}));
  EXPECT_TRUE(DestroyAcceleratorTable(table));
  // A destroyed table no longer translates, and resource 4 does not exist, so loading it gives
  // null.
  EXPECT_EQ(TranslateAcceleratorW(owner_, table, &key), 0);
  EXPECT_EQ(LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(4)), nullptr);
}

// With a buffer of n units, at most n - 1 characters are copied and terminated: Menu into 3 gives
// Me and returns 2. An unknown id returns 0 and leaves an empty string. A size of 0 stores a
// pointer to the text itself, which need not be terminated, so only the returned 2 units are read.
TEST_F(SoftKeys, LoadStringCopiesOrPointsAtTheText) {
  WCHAR buffer[8];
  EXPECT_EQ(LoadStringW(nullptr, kMenuCaption, buffer, 8), 4);
  EXPECT_EQ(std::u16string(buffer), u"Menu");
  EXPECT_EQ(LoadStringW(nullptr, kMenuCaption, buffer, 3), 2);
  EXPECT_EQ(std::u16string(buffer), u"Me");
  EXPECT_EQ(LoadStringW(nullptr, 999, buffer, 8), 0);
  EXPECT_EQ(buffer[0], u'\0');
  LPCWSTR text = nullptr;
  EXPECT_EQ(LoadStringW(nullptr, kGoCaption, reinterpret_cast<LPWSTR>(&text), 0), 2);
  EXPECT_EQ(std::u16string_view(text, 2), u"Go");
}

TEST_F(SoftKeys, WaitCursorShowsAnHourglassInTheTitleStrip) {
  const int width = device().Profile().screenWidth;
  // The row halfway down the title strip is sampled; whiteAtRight counts white pixels in its
  // rightmost 20 columns, where the hourglass appears.
  const int middle = device().Core().VisibleDesktop().top / 2;
  auto whiteAtRight = [&] {
    int white = 0;
    for (int x = width - 20; x < width; ++x) white += headless::ScreenPixel(x, middle) == RGB(255, 255, 255);
    return white;
  };
  EXPECT_EQ(whiteAtRight(), 0);
  HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  // No cursor was set before, so the previous one is null, and setting it back removes the
  // hourglass.
  EXPECT_EQ(previous, nullptr);
  headless::PumpUntilIdle();
  EXPECT_TRUE(headless::WaitCursorShown());
  EXPECT_GT(whiteAtRight(), 0);
  SetCursor(previous);
  headless::PumpUntilIdle();
  EXPECT_EQ(whiteAtRight(), 0);
}

}  // namespace
