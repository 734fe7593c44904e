// Dialogs from templates: dialog units, the modal run and its result, focus moves, check boxes.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "DialogScript.h"
#include "platform/DeviceCore.h"
#include "platform/colors.h"
#include "platform/gdi.h"
#include "platform/system.h"
#include "support/DeviceFixture.h"

namespace {

class DialogTest : public DeviceTest {};

// Runs once per profile, so the same template must come out at different pixel sizes wherever the
// profiles' font metrics differ. Each pass starts its own device before building anything.
TEST_F(DialogTest, DialogUnitsScaleWithTheFontOfEachProfile) {
  for (const char* name : {"smartphone", "smartphone-classic"}) {
    SCOPED_TRACE(name);
    StartDevice(FindDeviceProfile(name));
    // Fields run class, text and id, then x, y, width and height in dialog units, then style. The
    // expected rectangles below read them in that order.
    const std::array controls{DialogControl{ClassStatic, u"Label", 10, 2, 3, 96, 9, Shown},
                              DialogControl{ClassEdit, u"", 11, 8, 16, 40, 12, Shown | WS_TABSTOP}};
    const DialogTemplate dialogTemplate = MakeTemplate(controls);

    // The base units as the device takes them: the average letter width and the height of the
    // system font at 8 points on the profile's screen.
    LOGFONTW logFont{};
    // A negative height asks for the character height in pixels, rounded by MulDiv: at 96 pixels
    // per inch, 8 * 96 / 72 = 10.67 gives -11.
    logFont.lfHeight = -MulDiv(8, device().Profile().pixelsPerInch, 72);
    logFont.lfWeight = 400;
    HFONT font = CreateFontIndirectW(&logFont);
    HDC dc = GetDC(nullptr);
    SelectObject(dc, font);
    SIZE letters{};
    GetTextExtentPoint32W(dc, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    // The 52 letters are the alphabet twice, so dividing the extent by 26 gives twice the average
    // width, and the +1 then /2 rounds it to the nearest pixel: an extent of 364 gives 14, then
    // (14 + 1) / 2 = 7.
    const int baseX = (letters.cx / 26 + 1) / 2;
    const int baseY = metrics.tmHeight;

    DialogRun run;
    std::vector<headless::DialogControlInfo> seen;
    RECT dialogRect{};
    // The Check step runs while the dialog is still open, so the control list and the window
    // rectangle must be copied out there. End(42) then closes the dialog and becomes RunDialog's
    // result.
    const INT_PTR result = RunDialog(dialogTemplate, run,
                                     {Check([&] {
                                        seen = headless::DialogControls();
                                        GetWindowRect(headless::TopDialog(), &dialogRect);
                                      }),
                                      End(42)});
    EXPECT_EQ(result, 42);
    ASSERT_EQ(seen.size(), 2u);
    // A dialog unit is a quarter of baseX across and an eighth of baseY down, and right and bottom
    // are x + width and y + height. With baseX 6, the label spans MulDiv(2, 6, 4) = 3 to
    // MulDiv(98, 6, 4) = 147.
    const RECT expected[] = {{MulDiv(2, baseX, 4), MulDiv(3, baseY, 8), MulDiv(98, baseX, 4), MulDiv(12, baseY, 8)},
                             {MulDiv(8, baseX, 4), MulDiv(16, baseY, 8), MulDiv(48, baseX, 4), MulDiv(28, baseY, 8)}};
    for (std::size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].rect.left, expected[i].left);
      EXPECT_EQ(seen[i].rect.top, expected[i].top);
      EXPECT_EQ(seen[i].rect.right, expected[i].right);
      EXPECT_EQ(seen[i].rect.bottom, expected[i].bottom);
    }
    // The window must be 120 dialog units wide and placed at the top of the desktop area the
    // device leaves visible.
    EXPECT_EQ(dialogRect.right - dialogRect.left, MulDiv(120, baseX, 4));
    EXPECT_EQ(dialogRect.top, device().Core().VisibleDesktop().top);
    // Ending the run destroys the dialog window rather than only hiding it.
    EXPECT_FALSE(IsWindow(run.dialog));
  }
}

TEST_F(DialogTest, UpAndDownMoveTheFocusOverShownEnabledTabStops) {
  // Only controls 1, 2 and 5 can take the focus: the label has no tab stop, control 3 lacks the
  // Shown bits and control 4 is disabled.
  const std::array controls{
      DialogControl{ClassStatic, u"Label", IDC_STATIC, 2, 2, 96, 9, Shown},
      DialogControl{ClassEdit, u"", 1, 2, 12, 96, 12, Shown | WS_TABSTOP},
      DialogControl{ClassButton, u"Box", 2, 2, 26, 96, 10, Shown | WS_TABSTOP | BS_AUTOCHECKBOX},
      DialogControl{ClassEdit, u"", 3, 2, 38, 96, 12, WS_CHILD | WS_TABSTOP},
      DialogControl{ClassEdit, u"", 4, 2, 52, 96, 12, Shown | WS_TABSTOP | WS_DISABLED},
      DialogControl{ClassEdit, u"", 5, 2, 66, 96, 12, Shown | WS_TABSTOP},
  };
  struct Case {
    const char* name;
    BOOL initAnswer;  // FALSE: the procedure focuses control 5 itself
    std::vector<UINT> keys;
    std::vector<int> focused;  // after each key
  };
  // With the dialog placing the first focus on control 1, down goes 2, 5, then wraps to 1, while
  // up wraps from 1 to 5, then goes to 2.
  const Case cases[] = {
      {"down skips hidden and disabled, wraps", TRUE, {VK_DOWN, VK_DOWN, VK_DOWN}, {2, 5, 1}},
      {"up wraps to the last", TRUE, {VK_UP, VK_UP}, {5, 2}},
      {"the procedure's own focus", FALSE, {VK_DOWN}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogRun run;
    // Returning FALSE tells the dialog not to place the first focus itself, so the SetFocus made
    // here must stand.
    run.init = [&](HWND dialog) {
      if (!c.initAnswer) SetFocus(GetDlgItem(dialog, 5));
      return c.initAnswer;
    };
    std::vector<int> focused;
    // One reading is taken before any key and one after each key, so focused ends one entry longer
    // than keys.
    std::vector<InputStep> steps{Check([&] { focused.push_back(GetDlgCtrlID(GetFocus())); })};
    for (UINT key : c.keys) {
      steps.push_back(Press(key));
      steps.push_back(Check([&] { focused.push_back(GetDlgCtrlID(GetFocus())); }));
    }
    steps.push_back(End(0));
    RunDialog(MakeTemplate(controls), run, std::move(steps));
    // TRUE leaves the first focus on the first reachable tab stop, control 1.
    std::vector<int> expected{c.initAnswer ? 1 : 5};
    expected.insert(expected.end(), c.focused.begin(), c.focused.end());
    EXPECT_EQ(focused, expected);
  }
}

TEST_F(DialogTest, TheActionKeyTogglesAnAutomaticCheckBoxAndOnlyReportsAPlainOne) {
  struct Case {
    DWORD style;
    std::vector<bool> checked;  // after each of two presses
  };
  // Over two presses of the action key, the automatic box goes on then off, while the plain box
  // never changes its own state. Both kinds still send BN_CLICKED on each press, and neither press
  // counts as the dialog's OK.
  for (const Case& c : {Case{BS_AUTOCHECKBOX, {true, false}}, Case{BS_CHECKBOX, {false, false}}}) {
    SCOPED_TRACE(c.style);
    const std::array controls{DialogControl{ClassButton, u"Option", 7, 2, 2, 96, 10, Shown | WS_TABSTOP | c.style}};
    DialogRun run;
    std::vector<bool> checked;
    // Reads the state through the top dialog, since each Check runs while the dialog is open.
    auto look = [&] { checked.push_back(IsDlgButtonChecked(headless::TopDialog(), 7) == BST_CHECKED); };
    RunDialog(MakeTemplate(controls), run, {Press(VK_RETURN), Check(look), Press(VK_RETURN), Check(look), End(0)});
    EXPECT_EQ(checked, c.checked);
    EXPECT_EQ(run.CommandCount(7, BN_CLICKED), 2);
    EXPECT_EQ(run.CommandCount(IDOK, 0), 0);
  }
}

TEST_F(DialogTest, TheActionKeyInAnEditSendsOkAndCheckMarksShowOnScreen) {
  // The check box has no tab stop, so the focus starts in the edit and the action key lands there.
  const std::array controls{DialogControl{ClassEdit, u"", 1, 2, 2, 96, 12, Shown | WS_TABSTOP},
                            DialogControl{ClassButton, u"", 2, 2, 16, 20, 10, Shown | BS_AUTOCHECKBOX}};
  DialogRun run;
  // Counts the pixels in a control's screen rectangle that are not white; a control with nothing
  // drawn would give 0.
  auto inkIn = [](int id) {
    RECT rect;
    GetWindowRect(GetDlgItem(headless::TopDialog(), id), &rect);
    int ink = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
      for (int x = rect.left; x < rect.right; ++x) ink += headless::ScreenPixel(x, y) != RGB(255, 255, 255);
    }
    return ink;
  };
  int unchecked = 0, checkedInk = 0;
  // The mark is set from inside the run and the next Check reads the screen, so the redraw must
  // reach the screen between steps. The final press goes to the focused edit.
  RunDialog(MakeTemplate(controls), run,
            {Check([&] { unchecked = inkIn(2); }), Check([] { CheckDlgButton(headless::TopDialog(), 2, BST_CHECKED); }),
             Check([&] { checkedInk = inkIn(2); }), Press(VK_RETURN), End(0)});
  // Even unchecked, the box draws some ink, and the check mark must add more.
  EXPECT_GT(unchecked, 0);
  EXPECT_GT(checkedInk, unchecked);
  EXPECT_EQ(run.CommandCount(IDOK, 0), 1);
}

TEST_F(DialogTest, AQuitRequestEndsTheDialogAndStaysForTheOuterLoop) {
  const std::array controls{DialogControl{ClassEdit, u"", 1, 2, 2, 96, 12, Shown | WS_TABSTOP}};
  DialogRun run;
  // There is no End step: the posted quit ends the modal loop on its own, and RunDialog returns
  // -1.
  EXPECT_EQ(RunDialog(MakeTemplate(controls), run, {Check([] { PostQuitMessage(3); })}), -1);
  MSG msg;
  // The quit message is left on the queue for the caller's own loop, carrying its exit code 3 in
  // wParam.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
}

// A dialog taller than its window: a label and a check box, a dozen times over.
constexpr int kTallRows = 12;
constexpr int kFirstBox = 100;

// Labels sit at 2 + 24 * row and boxes at 12 + 24 * row, so the last box spans 276 to 286 dialog
// units. Box ids run from kFirstBox to kFirstBox + 11, and each label is added just before its
// box.
std::vector<DialogControl> TallControls() {
  std::vector<DialogControl> controls;
  for (int row = 0; row < kTallRows; ++row) {
    controls.push_back(DialogControl{ClassStatic, u"Label", IDC_STATIC, 2, 2 + 24 * row, 90, 9, Shown});
    controls.push_back(DialogControl{ClassButton, u"Box", static_cast<UINT>(kFirstBox + row), 2, 12 + 24 * row, 90, 10,
                                     Shown | WS_TABSTOP | BS_AUTOCHECKBOX});
  }
  return controls;
}

// What a step of the walk through the tall dialog saw.
struct ScrollSight {
  RECT focused;  // the focused box, in the dialog's client coordinates
  RECT label;    // the label above it
  RECT client;
  int thumbTop;     // the first row of the indicator's thumb, -1 without one
  int trackPixels;  // rows of the right edge in the track's colour
  bool inkBelow;    // anything drawn on the screen right below the dialog
};

// Builds its sight from the focused control and the top dialog, so it must run inside a Check step
// while the dialog is open.
ScrollSight LookAtTallDialog() {
  HWND dialog = headless::TopDialog();
  ScrollSight sight{};
  GetClientRect(dialog, &sight.client);
  const int id = GetDlgCtrlID(GetFocus());
  for (const auto& control : headless::DialogControls()) {
    if (control.id == id) sight.focused = control.rect;
  }
  RECT box{};
  GetWindowRect(GetFocus(), &box);
  // The previous sibling is the box's label, because TallControls adds each label just before its
  // box.
  HWND label = GetWindow(GetFocus(), GW_HWNDPREV);
  RECT labelRect{};
  GetWindowRect(label, &labelRect);
  // Only the vertical edges are moved into client coordinates, using the offset between the box's
  // screen top and its client top. Left and right stay in screen coordinates, and the test reads
  // only top.
  sight.label = RECT{labelRect.left, labelRect.top - box.top + sight.focused.top, labelRect.right,
                     labelRect.bottom - box.top + sight.focused.top};
  RECT window{};
  GetWindowRect(dialog, &window);
  sight.thumbTop = -1;
  // Scans the window's rightmost column, where a vertical scroll bar would be drawn. The first
  // pixel in the active caption colour marks the thumb, and every pixel in the scroll bar colour
  // counts as track.
  for (int y = window.top; y < window.bottom; ++y) {
    const COLORREF pixel = headless::ScreenPixel(window.right - 1, y);
    if (pixel == GetSysColor(COLOR_ACTIVECAPTION) && sight.thumbTop < 0) sight.thumbTop = y - window.top;
    sight.trackPixels += pixel == GetSysColor(COLOR_SCROLLBAR);
  }
  // The screen beside the dialog shows what lies below it too: the rows under the dialog must
  // look the same across its width.
  for (int y = window.bottom; y < window.bottom + 20; ++y) {
    const COLORREF outside = headless::ScreenPixel(window.right + 2, y);
    for (int x = window.left; x < window.right; ++x) sight.inkBelow |= headless::ScreenPixel(x, y) != outside;
  }
  return sight;
}

TEST_F(DialogTest, AScrollingDialogKeepsTheFocusedControlInView) {
  const std::vector<DialogControl> controls = TallControls();
  // The same walk runs with and without a vertical scroll bar; only the scrolling dialog must move
  // its content to follow the focus.
  for (const bool scrolls : {true, false}) {
    SCOPED_TRACE(scrolls ? "with WS_VSCROLL" : "without");
    // Narrower than the screen, so that the screen shows its right edge and what lies beside it.
    DialogTemplate dialogTemplate = MakeTemplate(controls);
    dialogTemplate.cx = 100;
    if (scrolls) dialogTemplate.style |= WS_VSCROLL;
    std::vector<ScrollSight> sights;
    // One sight before the first press and one after each of the twelve presses gives kTallRows +
    // 1 sights. The first box starts focused, and the twelfth press wraps back to it.
    std::vector<InputStep> steps{Check([&] { sights.push_back(LookAtTallDialog()); })};
    // Down to the last box, then once more round to the first.
    for (int row = 0; row < kTallRows; ++row) {
      steps.push_back(Press(VK_DOWN));
      steps.push_back(Check([&] { sights.push_back(LookAtTallDialog()); }));
    }
    steps.push_back(End(0));
    DialogRun run;
    RunDialog(dialogTemplate, run, std::move(steps));
    ASSERT_EQ(sights.size(), static_cast<std::size_t>(kTallRows + 1));
    const ScrollSight& first = sights.front();
    // The walk proves anything only if the first box starts wholly inside the client area.
    ASSERT_GT(first.focused.top, 0);
    ASSERT_LT(first.focused.bottom, first.client.bottom);
    for (std::size_t step = 0; step < sights.size(); ++step) {
      SCOPED_TRACE(step);
      const ScrollSight& sight = sights[step];
      EXPECT_FALSE(sight.inkBelow);
      const bool inView = sight.focused.top >= 0 && sight.focused.bottom <= sight.client.bottom;
      if (scrolls) {
        EXPECT_TRUE(inView);
        // The label above the focused box must stay visible too, so scrolling must bring the whole
        // row into view, not just the box.
        EXPECT_GE(sight.label.top, 0);
        EXPECT_GT(sight.thumbTop, -1);
        EXPECT_GT(sight.trackPixels, 0);
      } else {
        EXPECT_EQ(sight.thumbTop, -1);
        EXPECT_EQ(sight.trackPixels, 0);
      }
    }
    // Sight 11 follows eleven presses and is on the last box; sight 12 follows the wrap back to
    // the first box.
    const ScrollSight& last = sights[kTallRows - 1];
    const ScrollSight& wrapped = sights[kTallRows];
    if (scrolls) {
      // The thumb runs down with the focus and comes back with it; the first box is where it began.
      for (int step = 1; step < kTallRows; ++step) EXPECT_GE(sights[step].thumbTop, sights[step - 1].thumbTop);
      EXPECT_GT(last.thumbTop, first.thumbTop);
      EXPECT_EQ(wrapped.thumbTop, first.thumbTop);
    } else {
      // Without scrolling, the last box stays where it is, below the visible bottom.
      EXPECT_GT(last.focused.top, last.client.bottom);
    }
    // In both modes, wrapping must put the first box back where it started.
    EXPECT_EQ(wrapped.focused.top, first.focused.top);
  }
}

}  // namespace
