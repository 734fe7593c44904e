// A full-screen dialog with soft keys from a soft-key resource and a menu, driven by keys on the
// headless device from the right soft key to the command, with a screenshot of the open menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "DialogTestModule.h"
#include "dialogs/DialogHelpers.h"
#include "platform/DeviceCore.h"
#include "platform/dialog.h"
#include "platform/headless/HeadlessShell.h"
#include "platform/headless/InputScript.h"
#include "platform/platform.h"
#include "support/DeviceFixture.h"

namespace {

using namespace dialogtest;

// Every WM_COMMAND the dialog receives, in order. It is global, so the test clears it first.
std::vector<UINT> commands;

// Sets up the soft keys from kBar and ends with -10 if that fails, so the dialog's return value
// shows the failure. It then adds a stretched label. Only commands 45106 and 2 end the dialog,
// returning their id; any other command is recorded and the dialog stays open.
INT_PTR DemoProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      if (!InitSoftKeyDialog(dialog, nullptr, kBar, 13, TRUE)) {
        EndDialog(dialog, -10);
        return TRUE;
      }
      CreateWindowExW(0, u"static", u"Pick a sort order from the menu.", WS_CHILD | WS_VISIBLE, 2, 4, 100, 40, dialog,
                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(65535)), nullptr, nullptr);
      StretchDialogControls(dialog, nullptr);
      return TRUE;
    }
    case WM_COMMAND:
      commands.push_back(LOWORD(wParam));
      if (LOWORD(wParam) == 45106 || LOWORD(wParam) == 2) EndDialog(dialog, LOWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

class Demo : public DeviceTest {};

TEST_F(Demo, RightSoftKeyMenuSendsTheChosenCommand) {
  Module module;
  RegisterResources(nullptr, &module);
  commands.clear();
  TempDir shots;
  const std::filesystem::path screenshot = shots.Path() / "demo-menu.png";
  const RECT desktop = device().Core().VisibleDesktop();
  std::vector<std::u16string> captions;
  std::vector<std::u16string> entries;
  COLORREF menuCorner = CLR_INVALID;
  bool saved = false;

  // The second soft key opens the menu once the title reads "Select". The next step waits until
  // the menu lists entries, records the captions, entries, corner pixel and screenshot, and then
  // presses '2'.
  headless::QueueInput({
      InputStep{VK_TSOFT2, u"", [] { return headless::TitleText() == u"Select"; }, {}, {}},
      InputStep{'2',
                u"",
                [&] {
                  if (headless::MenuEntries().empty()) return false;
                  captions = headless::SoftKeyCaptions();
                  entries = headless::MenuEntries();
                  menuCorner = headless::ScreenPixel(desktop.right - 1, desktop.bottom - 1);
                  saved = headless::SaveScreenshot(screenshot);
                  return true;
                },
                {},
                {}},
  });
  // The chosen command ends the dialog, and EndDialog's value comes back from the call.
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &kDialog, nullptr, &DemoProc, 0), 45106);

  // Exactly one command arrived, so opening the menu itself sent none.
  EXPECT_EQ(commands, (std::vector<UINT>{45106}));
  EXPECT_EQ(captions, (std::vector<std::u16string>{u"Up Folder", u"Menu"}));
  EXPECT_EQ(entries, (std::vector<std::u16string>{u"Cancel", u"", u"Sort by Name"}));
  EXPECT_EQ(menuCorner, RGB(0, 0, 0));
  ASSERT_TRUE(saved);
  HBITMAP picture = LoadBitmapFromFile(screenshot);
  ASSERT_NE(picture, nullptr);
  BITMAP info{};
  GetObjectW(picture, sizeof(info), &info);
  // The saved screenshot covers the whole device screen width.
  EXPECT_EQ(info.bmWidth, device().Profile().screenWidth);
  DeleteObject(picture);
}

}  // namespace
