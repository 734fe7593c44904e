/*
 * Tests the dialog helpers: stretching controls across the dialog, soft keys and their menu from a
 * bar resource, counting menu items, centering and resizing above the bar, and the Help entry.
 * Most checks need a live dialog, so RunDialog stores a lambda in initStep and runs the test
 * dialog. RunInit calls that lambda from WM_INITDIALOG and then ends the dialog with 1. The
 * assertions inside the lambda therefore run while the dialog and its bar exist. SetUp registers
 * the test module's resources before each test.
 */
#include "dialogs/DialogHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "DialogTestModule.h"
#include "platform/dialog.h"
#include "platform/platform.h"
#include "platform/shell.h"
#include "support/DeviceFixture.h"

namespace {

using namespace dialogtest;

// Runs the test dialog and calls `init` from its WM_INITDIALOG; the dialog then ends.
std::function<void(HWND)> initStep;

// Every other message gets FALSE, so the default dialog handling applies.
INT_PTR RunInit(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  initStep(dialog);
  EndDialog(dialog, 1);
  return TRUE;
}

class DialogHelpers : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    RegisterResources(nullptr, &module_);
  }
  void RunDialog(std::function<void(HWND)> init) {
    initStep = std::move(init);
    // A result of 1 shows RunInit ran and ended the dialog.
    ASSERT_EQ(DialogBoxIndirectParamW(nullptr, &kDialog, nullptr, &RunInit, 0), 1);
  }

  Module module_;
};

// The caption of the key with `command` on the dialog's bar; none when there is no such key.
std::optional<std::u16string> Caption(HWND dialog, UINT command) {
  WCHAR text[64] = {};
  TBBUTTONINFOW info{};
  info.dwMask = TBIF_TEXT;
  info.pszText = text;
  info.cchText = 64;
  // A negative reply means the bar has no key with that command, which gives none.
  if (SendMessageW(SHFindMenuBar(dialog), TB_GETBUTTONINFO, command, reinterpret_cast<LPARAM>(&info)) < 0)
    return std::nullopt;
  return std::u16string(text);
}

int Width(HWND hwnd) {
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  return rect.right - rect.left;
}

// Expected widths for each left edge on a 240-wide client. For example, the edit at 39 gets 198
// and ends at 237. Only controls with id 65535 take the bold font.
TEST_F(DialogHelpers, StretchFillsTheWidthByLeftEdge) {
  struct Case {
    LPCWSTR className;
    int id;
    int left;
    int width;
  } cases[] = {
      {u"static", 65535, 2, 236}, {u"edit", 1018, 39, 198}, {u"static", 1011, 10, 220}, {u"static", 1012, 11, 226}};
  RunDialog([&](HWND dialog) {
    // Full-screen sizing gives the 240-pixel client the widths below depend on.
    SHINITDLGINFO init{SHIDIM_FLAGS, dialog, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN};
    SHInitDialog(&init);
    RECT client{};
    GetClientRect(dialog, &client);
    ASSERT_EQ(client.right, 240);
    std::vector<HWND> children;
    for (const Case& c : cases) {
      children.push_back(CreateWindowExW(0, c.className, u"x", WS_CHILD | WS_VISIBLE, c.left, 4, 30, 12, dialog,
                                         reinterpret_cast<HMENU>(static_cast<UINT_PTR>(c.id)), nullptr, nullptr));
    }
    HFONT bold = CreateBoldUiFont();
    StretchDialogControls(dialog, bold);
    for (std::size_t i = 0; i < children.size(); ++i) {
      EXPECT_EQ(Width(children[i]), cases[i].width) << cases[i].left;
      const bool label = cases[i].id == 65535;
      EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(children[i], WM_GETFONT, 0, 0)) == bold, label) << cases[i].id;
    }
    LOGFONTW font{};
    GetObjectW(bold, sizeof(font), &font);
    EXPECT_EQ(font.lfWeight, 600);
    DestroyWindow(children.front());
    DeleteObject(bold);
  });
}

TEST_F(DialogHelpers, SoftKeysFromTheBarResource) {
  RunDialog([&](HWND dialog) {
    // A bar id the module does not have makes the setup fail. A second call with kBar then
    // succeeds.
    EXPECT_FALSE(InitSoftKeyDialog(dialog, nullptr, 1109, 13, TRUE));
    ASSERT_TRUE(InitSoftKeyDialog(dialog, nullptr, kBar, 13, TRUE));
    EXPECT_EQ(Caption(dialog, 1), u"Up Folder");
    EXPECT_EQ(Caption(dialog, kMenuKey), u"Menu");
    // Replaces the key with command 1 by command 45001, captioned from string 1001. The old
    // command then has no key.
    SetSoftKey(dialog, 45001, 1, 1001);
    EXPECT_EQ(Caption(dialog, 1), std::nullopt);
    EXPECT_EQ(Caption(dialog, 45001), u"Done");
    SetSoftKey(dialog, 46000, 45001, 4242);  // a caption that cannot be loaded leaves it empty
    EXPECT_EQ(Caption(dialog, 46000), u"");

    TBBUTTONINFOW info{};
    info.dwMask = TBIF_LPARAM;
    SendMessageW(SHFindMenuBar(dialog), TB_GETBUTTONINFO, kMenuKey, reinterpret_cast<LPARAM>(&info));
    // The menu key's popup menu is kept in its button data.
    HMENU popup = reinterpret_cast<HMENU>(info.lParam);
    EXPECT_EQ(CountMenuItems(popup), 3);
    // The Help entry is added only through a key that has a popup. 46000 has none, so the count
    // stays at 4 and the new last item has id 45006.
    EXPECT_TRUE(AddHelpMenuItem(dialog, kMenuKey));
    EXPECT_FALSE(AddHelpMenuItem(dialog, 46000));
    EXPECT_EQ(CountMenuItems(popup), 4);
    MENUITEMINFOW last{};
    last.fMask = MIIM_ID;
    GetMenuItemInfoW(popup, 3, TRUE, &last);
    EXPECT_EQ(last.wID, 45006u);
  });
}

TEST_F(DialogHelpers, CountMenuItemsOfEmptyAndDeadMenus) {
  HMENU menu = CreatePopupMenu();
  EXPECT_EQ(CountMenuItems(menu), 0);
  for (int i = 0; i < 300; ++i) AppendMenuW(menu, MF_STRING, 100 + i, u"x");
  // The count stops at 256 even though 300 items were appended. A destroyed menu counts as 0.
  EXPECT_EQ(CountMenuItems(menu), 256);
  DestroyMenu(menu);
  EXPECT_EQ(CountMenuItems(menu), 0);
}

TEST_F(DialogHelpers, CenterAndResizeUseTheAreaAboveTheBar) {
  RunDialog([&](HWND dialog) {
    // Strip 27 and bar 35 pixels high on the 240 x 320 Smartphone.
    MoveWindow(dialog, 0, 0, 100, 80, TRUE);
    // Without a bar, the work area is 320 - 27 = 293 high, so a 100 x 80 window goes to left (240
    // - 100) / 2 = 70.
    CenterInWorkArea(dialog);
    RECT rect{};
    GetWindowRect(dialog, &rect);
    EXPECT_EQ(rect.left, 70);
    EXPECT_EQ(rect.top, 27 + (293 - 80) / 2);

    ASSERT_TRUE(InitSoftKeyDialog(dialog, nullptr, kBar, 0, FALSE));
    MoveWindow(dialog, 0, 0, 300, 80, TRUE);
    CenterInWorkArea(dialog);
    GetWindowRect(dialog, &rect);
    EXPECT_EQ(rect.left, 0);
    // With the bar, the work area is 320 - 27 - 35 = 258 high. A window wider than the 240 screen
    // is placed at left 0.
    EXPECT_EQ(rect.top, 27 + (258 - 80) / 2);

    EXPECT_FALSE(ResizeForInputPanel(dialog, 26, 0));
    // The first call changes nothing and returns false. The second resizes to the 240 x 258 work
    // area without moving the window's top.
    EXPECT_TRUE(ResizeForInputPanel(dialog, 224, 0));
    GetWindowRect(dialog, &rect);
    EXPECT_EQ(rect.right - rect.left, 240);
    EXPECT_EQ(rect.bottom - rect.top, 258);
    EXPECT_EQ(rect.top, 27 + (258 - 80) / 2);  // not moved
  });
}

// On the pocketpc profile, AddHelpMenuItem refuses even the menu key that takes the entry on the
// Smartphone.
TEST_F(DialogHelpers, NoHelpEntryOnAPocketPc) {
  StartDevice(FindDeviceProfile("pocketpc"));
  RegisterResources(nullptr, &module_);
  RunDialog([&](HWND dialog) {
    ASSERT_TRUE(InitSoftKeyDialog(dialog, nullptr, kBar, 13, TRUE));
    EXPECT_FALSE(AddHelpMenuItem(dialog, kMenuKey));
  });
}

}  // namespace
