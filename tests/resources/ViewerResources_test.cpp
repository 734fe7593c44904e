// The viewer's resources through the device: strings, accelerators, and every soft-key bar built
// by SHCreateMenuBar with its captions and pop-ups.
#include <gtest/gtest.h>

#include <string>

#include "platform/menu.h"
#include "platform/platform.h"
#include "platform/resource.h"
#include "platform/shell.h"
#include "resources/Resources.h"
#include "support/DeviceFixture.h"

namespace {

LRESULT Plain(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class ViewerResourcesTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    // The viewer's resource tables are registered for the null module handle, which is the handle
    // every load below passes.
    RegisterResources(nullptr, &ViewerResources());
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Plain;
    wc.lpszClassName = u"Owner";
    RegisterClassW(&wc);
  }

  HWND Bar(UINT id) {
    // Each bar gets its own owner window, so the bars built in one test never share a parent.
    HWND owner = CreateWindowExW(0, u"Owner", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    SHMENUBARINFO info{};
    info.cbSize = 36;
    info.hwndParent = owner;
    info.nToolBarId = id;
    // The bar handle is only taken when SHCreateMenuBar succeeds, so a failure shows up as
    // nullptr.
    return SHCreateMenuBar(&info) ? info.hwndMB : nullptr;
  }

  static std::u16string Caption(HWND bar, UINT command, HMENU* popup) {
    WCHAR text[32] = {};
    TBBUTTONINFOW info{};
    info.cbSize = 32;
    info.dwMask = TBIF_TEXT | TBIF_LPARAM;
    info.pszText = text;
    info.cchText = 32;
    // The button is looked up by command id. A negative result means the bar has no such button,
    // and the pop-up pointer is then left unwritten.
    if (SendMessageW(bar, TB_GETBUTTONINFO, command, reinterpret_cast<LPARAM>(&info)) < 0) return u"(none)";
    *popup = reinterpret_cast<HMENU>(info.lParam);
    return text;
  }
};

TEST_F(ViewerResourcesTest, ClassNameAndAccelerators) {
  WCHAR name[100];
  // The length excludes the terminator: 14 characters.
  EXPECT_EQ(LoadStringW(nullptr, 3, name, 100), 14);
  EXPECT_EQ(std::u16string(name), u"QUILLANEFOLIAN");
  EXPECT_NE(LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(3)), nullptr);
}

TEST_F(ViewerResourcesTest, EveryBarBuildsWithItsCaptionsAndPopups) {
  struct Case {
    UINT id;
    UINT left, right;
    std::u16string leftCaption, rightCaption;
    int popupEntries;  // of the right key's pop-up; -1: none
  } cases[] = {
      {102, 40008, 102, u"Open", u"Menu", 6},      {112, 45001, 40024, u"Done", u"Cancel", -1},
      {1100, 1, 2, u"Done", u"Cancel", -1},        {1101, 45002, 45005, u"Next", u"Menu", 3},
      {1105, 1, 2, u"Find", u"Cancel", -1},        {1106, 1, 2, u"Save", u"Cancel", -1},
      {1108, 1, 45115, u"Up Folder", u"Menu", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    HWND bar = Bar(c.id);
    ASSERT_NE(bar, nullptr);
    HMENU popup = nullptr;
    EXPECT_EQ(Caption(bar, c.left, &popup), c.leftCaption);
    EXPECT_EQ(popup, nullptr);
    EXPECT_EQ(Caption(bar, c.right, &popup), c.rightCaption);
    EXPECT_EQ(popup == nullptr ? -1 : GetMenuItemCount(popup), c.popupEntries);
  }
}

TEST_F(ViewerResourcesTest, MainMenuStartsWithByPageChecked) {
  HMENU popup = nullptr;
  Caption(Bar(102), 102, &popup);
  ASSERT_NE(popup, nullptr);
  // CheckMenuItem returns the previous state, so each call both reads and changes the mark. An id
  // that is not in the pop-up returns 0xFFFFFFFF.
  EXPECT_EQ(CheckMenuItem(popup, 40037, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
  EXPECT_EQ(CheckMenuItem(popup, 40045, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(CheckMenuItem(popup, 40008, MF_BYCOMMAND | MF_CHECKED), 0xFFFFFFFFu);  // the left key's own entry
}

}  // namespace
