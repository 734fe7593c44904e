// The controls driven by the keypad inside a dialog: edits, the spin list, the up-down with
// reversed bounds, and the owner-data list view.
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "DialogScript.h"
#include "platform/DeviceCore.h"
#include "platform/colors.h"
#include "platform/gdi.h"
#include "platform/headless/HeadlessShell.h"
#include "support/DeviceFixture.h"

namespace {

class ControlsTest : public DeviceTest {};

// Reads up to 63 units of a control's text from the topmost dialog.
std::u16string TextOf(int id) {
  WCHAR buffer[64];
  GetDlgItemTextW(headless::TopDialog(), id, buffer, 64);
  return buffer;
}

// Each case builds a dialog with one edit, focuses it, feeds the input, then compares the text and
// the number of EN_CHANGE notifications. For example, "12a3" in a digits-only edit accepts three
// characters, so 3 changes, and "abc" with two backspaces makes 3 + 2 = 5.
TEST_F(ControlsTest, EditsTakeTypedCharactersAsTheirStylesAllow) {
  struct Case {
    const char* name;
    DWORD style;
    UINT limit;  // 0: none
    std::vector<InputStep> input;
    std::u16string text;
    int changes;  // EN_CHANGE notifications
  };
  const Case cases[] = {
      {"digits only", ES_NUMBER, 0, {Type(u"12a3")}, u"123", 3},
      {"back erases", ES_AUTOHSCROLL, 0, {Type(u"abc"), Press(VK_TBACK)}, u"ab", 4},
      {"backspace erases", ES_AUTOHSCROLL, 0, {Type(u"abc\b\b")}, u"a", 5},
      {"back on empty text", ES_AUTOHSCROLL, 0, {Press(VK_TBACK)}, u"", 0},
      {"read-only", ES_READONLY, 0, {Type(u"ab"), Press(VK_TBACK)}, u"", 0},
      {"limit", ES_AUTOHSCROLL, 2, {Type(u"123")}, u"12", 2},
      {"long text scrolls",
       ES_AUTOHSCROLL,
       0,
       {Type(u"a long line that is wider than its box")},
       u"a long line that is wider than its box",
       38},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::array controls{DialogControl{ClassEdit, u"", 1, 2, 2, 60, 12, Shown | WS_TABSTOP | c.style}};
    DialogRun run;
    run.init = [&](HWND dialog) {
      // The limit is applied before any input, so with a limit of 2 the third typed digit is
      // refused.
      if (c.limit != 0) SendDlgItemMessageW(dialog, 1, EM_LIMITTEXT, c.limit, 0);
      SetFocus(GetDlgItem(dialog, 1));
      // Returning FALSE tells the dialog that the procedure has set the focus itself.
      return FALSE;
    };
    std::u16string text;
    std::vector<InputStep> steps = c.input;
    // Check runs inside the dialog before End closes it, so the edit still exists when its text is
    // read.
    steps.push_back(Check([&] { text = TextOf(1); }));
    steps.push_back(End(0));
    RunDialog(MakeTemplate(controls), run, std::move(steps));
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(run.CommandCount(1, EN_CHANGE), c.changes);
  }
}

// An EM_GETSEL answer: start in the low word, end in the high one.
constexpr DWORD Range(DWORD start, DWORD end) { return start | (end << 16); }

// The dialog selects the whole text of an edit it gives the focus to (first control, Up and
// Down), so that typing replaces it and Back erases it; the procedure's own SetFocus selects nothing.
TEST_F(ControlsTest, AnEditGivenTheFocusByTheDialogHasItsTextSelected) {
  struct Case {
    const char* name;
    bool procedureFocuses;  // WM_INITDIALOG sets the focus itself and answers FALSE
    std::vector<InputStep> input;
    DWORD selection;  // EM_GETSEL of the focused edit before the input
    std::u16string first;
    std::u16string second;
  };
  // In the Up case, "x" replaces "abc", Down moves to the second edit, and Up comes back with "x"
  // selected, so "7" replaces it. The second edit keeps "def" because nothing is typed into it.
  const Case cases[] = {
      {"first control, typed over", false, {Type(u"12")}, Range(0, 3), u"12", u"def"},
      {"first control, Back", false, {Press(VK_TBACK)}, Range(0, 3), u"", u"def"},
      {"Down, typed over", false, {Press(VK_DOWN), Type(u"9")}, Range(0, 3), u"abc", u"9"},
      {"back with Up, typed over",
       false,
       {Type(u"x"), Press(VK_DOWN), Press(VK_UP), Type(u"7")},
       Range(0, 3),
       u"7",
       u"def"},
      {"procedure's SetFocus", true, {Type(u"12")}, Range(3, 3), u"abc12", u"def"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::array controls{DialogControl{ClassEdit, u"abc", 1, 2, 2, 60, 12, Shown | WS_TABSTOP | ES_AUTOHSCROLL},
                              DialogControl{ClassEdit, u"def", 2, 2, 16, 60, 12, Shown | WS_TABSTOP | ES_AUTOHSCROLL}};
    DialogRun run;
    run.init = [&c](HWND dialog) {
      // Answering TRUE lets the dialog focus the first control itself, which selects that
      // control's text.
      if (!c.procedureFocuses) return TRUE;
      SetFocus(GetDlgItem(dialog, 1));
      return FALSE;
    };
    DWORD selection = 0;
    bool highlighted = false;
    std::u16string first;
    std::u16string second;
    // This Check is the first step, so the selection is read before any input.
    std::vector<InputStep> steps{Check([&] {
      selection = static_cast<DWORD>(SendMessageW(GetFocus(), EM_GETSEL, 0, 0));
      RECT box{};
      GetWindowRect(GetFocus(), &box);
      // Any pixel of the highlight colour inside the focused edit counts as a visible selection.
      for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x)
          highlighted |= headless::ScreenPixel(x, y) == GetSysColor(COLOR_HIGHLIGHT);
      }
    })};
    steps.insert(steps.end(), c.input.begin(), c.input.end());
    steps.push_back(Check([&] {
      first = TextOf(1);
      second = TextOf(2);
    }));
    steps.push_back(End(0));
    RunDialog(MakeTemplate(controls), run, std::move(steps));
    EXPECT_EQ(selection, c.selection);
    // A selection whose start equals its end, such as Range(3, 3), is only a caret and must not be
    // drawn highlighted.
    EXPECT_EQ(highlighted, (c.selection & 0xFFFF) != (c.selection >> 16));
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
  }
}

TEST_F(ControlsTest, APasswordEditShowsStarsAndKeepsItsText) {
  // The password edit and a plain edit holding stars must look the same.
  const std::array controls{DialogControl{ClassEdit, u"", 1, 2, 2, 60, 12, Shown | WS_TABSTOP | ES_PASSWORD},
                            DialogControl{ClassEdit, u"***", 2, 2, 16, 60, 12, Shown | WS_TABSTOP},
                            DialogControl{ClassButton, u"", 3, 2, 30, 20, 10, Shown | WS_TABSTOP | BS_AUTOCHECKBOX}};
  DialogRun run;
  std::u16string text;
  // differing starts at -1, so if compare never ran the final check fails.
  int differing = -1, ink = 0;
  auto compare = [&] {
    RECT a, b;
    GetWindowRect(GetDlgItem(headless::TopDialog(), 1), &a);
    GetWindowRect(GetDlgItem(headless::TopDialog(), 2), &b);
    differing = 0;
    // The two edits have the same size, so they are compared pixel by pixel. ink counts the
    // non-white pixels of the password edit, so a blank edit cannot pass by matching another blank
    // one.
    for (int y = 0; y < a.bottom - a.top; ++y) {
      for (int x = 0; x < a.right - a.left; ++x) {
        const COLORREF pa = headless::ScreenPixel(a.left + x, a.top + y);
        differing += pa != headless::ScreenPixel(b.left + x, b.top + y);
        ink += pa != RGB(255, 255, 255);
      }
    }
    text = TextOf(1);
  };
  // The focus moves to the check box before the comparison, so both edits are compared unfocused.
  RunDialog(MakeTemplate(controls), run,
            {Type(u"abc"), Check([] { SetFocus(GetDlgItem(headless::TopDialog(), 3)); }), Check(compare), End(0)});
  EXPECT_EQ(text, u"abc");
  EXPECT_GT(ink, 0);
  EXPECT_EQ(differing, 0);
}

// The phone's one-line list: a list box one item high with the up-down after it.
constexpr DWORD kSpin = UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_HORZ | UDS_ARROWKEYS;

// Adds three items and selects the first. Returning TRUE lets the dialog place the focus.
BOOL FillList(HWND dialog) {
  for (const char16_t* item : {u"Alpha", u"Beta", u"Gamma"}) {
    SendDlgItemMessageW(dialog, 1, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  }
  SendDlgItemMessageW(dialog, 1, LB_SETCURSEL, 0, 0);
  return TRUE;
}

TEST_F(ControlsTest, TheSpinListStepsWithLeftAndRight) {
  struct Case {
    const char* name;
    DWORD spinStyle;
    std::vector<UINT> keys;
    std::vector<std::u16string> shown;
  };
  // With wrapping, three Rights go Beta, Gamma, then back to Alpha, and Left from Alpha goes to
  // Gamma. Without it, Left at Alpha and Right at Gamma stay put.
  const Case cases[] = {
      {"wrapping", kSpin | UDS_WRAP, {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_LEFT}, {u"Beta", u"Gamma", u"Alpha", u"Gamma"}},
      {"stopping at the ends", kSpin, {VK_LEFT, VK_RIGHT, VK_RIGHT, VK_RIGHT}, {u"Alpha", u"Beta", u"Gamma", u"Gamma"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::array controls{DialogControl{ClassListBox, u"", 1, 2, 2, 96, 11, Shown | WS_TABSTOP | LBS_NOTIFY},
                              DialogControl{ClassUpDown, u"Choice", 2, 0, 0, 10, 11, Shown | c.spinStyle},
                              DialogControl{ClassEdit, u"", 3, 2, 16, 96, 12, Shown | WS_TABSTOP}};
    DialogRun run;
    run.init = FillList;
    std::vector<std::u16string> shown;
    std::vector<InputStep> steps;
    for (UINT key : c.keys) {
      steps.push_back(Press(key));
      steps.push_back(Check([&] { shown.push_back(headless::DialogControls()[0].text); }));
    }
    RECT list{}, spin{};
    steps.push_back(Check([&] {
      list = headless::DialogControls()[0].rect;
      spin = headless::DialogControls()[1].rect;
    }));
    steps.push_back(Press(VK_DOWN));
    steps.push_back(Check([&] { EXPECT_EQ(GetDlgCtrlID(GetFocus()), 3); }));
    steps.push_back(End(0));
    RunDialog(MakeTemplate(controls), run, std::move(steps));
    EXPECT_EQ(shown, c.shown);
    std::set<std::u16string> distinct(c.shown.begin(), c.shown.end());
    // Each change between distinct items should notify at least once. Wrapping shows three
    // distinct items, so at least 2.
    EXPECT_GE(run.CommandCount(1, LBN_SELCHANGE), static_cast<int>(distinct.size()) - 1);
    // The template puts the up-down at 0,0. Auto-buddy with right alignment moves it to the list's
    // right edge.
    EXPECT_EQ(spin.left, list.right);  // aligned at the list's right edge
    EXPECT_EQ(spin.top, list.top);
  }
}

// Enter opens a full-screen chooser titled with the up-down's text. Two Downs move from Alpha to
// Gamma, then each close key either accepts or leaves the choice.
TEST_F(ControlsTest, AnExpandableSpinListOpensItsChoicesFullScreen) {
  const std::array controls{DialogControl{ClassListBox, u"", 1, 2, 2, 96, 11, Shown | WS_TABSTOP | LBS_NOTIFY},
                            DialogControl{ClassUpDown, u"Choice", 2, 0, 0, 10, 11, Shown | kSpin | UDS_EXPANDABLE}};
  struct Case {
    const char* name;
    UINT closeKey;
    std::u16string chosen;
  };
  // The soft keys do what the action key and Back do.
  for (const Case& c :
       {Case{"chosen", VK_RETURN, u"Gamma"}, Case{"left with Back", VK_TBACK, u"Alpha"},
        Case{"chosen with Select", VK_TSOFT1, u"Gamma"}, Case{"left with Cancel", VK_TSOFT2, u"Alpha"}}) {
    SCOPED_TRACE(c.name);
    DialogRun run;
    run.init = FillList;
    std::u16string title, chosen;
    std::vector<std::u16string> captions;
    RECT choice{};
    RunDialog(MakeTemplate(controls), run,
              {Press(VK_RETURN), Check([&] {
                 WCHAR buffer[32];
                 GetWindowTextW(GetForegroundWindow(), buffer, 32);
                 title = buffer;
                 GetWindowRect(GetForegroundWindow(), &choice);
                 captions = headless::SoftKeyCaptions();
               }),
               Press(VK_DOWN), Press(VK_DOWN), Press(c.closeKey), Check([&] {
                 chosen = headless::DialogControls()[0].text;
                 EXPECT_EQ(GetDlgCtrlID(GetFocus()), 1);
               }),
               End(0)});
    EXPECT_EQ(title, u"Choice");
    EXPECT_EQ(captions, (std::vector<std::u16string>{u"Select", u"Cancel"}));
    const RECT desktop = device().Core().VisibleDesktop();
    EXPECT_EQ(choice.top, desktop.top);
    EXPECT_EQ(choice.bottom, desktop.bottom);
    EXPECT_EQ(chosen, c.chosen);
    // Only accepting the choice changes the list's selection. Leaving sends no LBN_SELCHANGE.
    EXPECT_EQ(run.CommandCount(1, LBN_SELCHANGE), c.chosen == u"Gamma" ? 1 : 0);
  }
}

TEST_F(ControlsTest, AnUpDownWithReversedBoundsStepsAndWrapsItsBuddy) {
  // As for a page number: lower bound 120, upper bound 1, so Right (toward the upper bound) lowers.
  const std::array controls{
      DialogControl{ClassEdit, u"", 1, 2, 2, 96, 12, Shown | WS_TABSTOP | ES_NUMBER | ES_RIGHT | ES_AUTOHSCROLL},
      DialogControl{ClassUpDown, u"", 2, 96, 3, 16, 11,
                    Shown | UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_HORZ | UDS_ARROWKEYS | UDS_WRAP | UDS_SETBUDDYINT |
                        UDS_NOTHOUSANDS}};
  struct Step {
    InputStep input;
    std::u16string text;
  };
  const Step script[] = {
      {Press(VK_RIGHT), u"120"}, {Press(VK_LEFT), u"1"},     {Press(VK_LEFT), u"2"}, {Type(u"0"), u"20"},
      {Press(VK_RIGHT), u"19"},  {Type(u"\b\b999"), u"999"}, {Press(VK_LEFT), u"1"},
  };
  DialogRun run;
  run.init = [](HWND dialog) {
    SetDlgItemTextW(dialog, 1, u"1");
    // UDM_SETRANGE takes the upper bound in the low word and the lower bound in the high word, so
    // this sets lower 120 and upper 1. Starting at "1", Right wraps to 120 and Left wraps back to
    // 1.
    SendDlgItemMessageW(dialog, 2, UDM_SETRANGE, 0, MAKELPARAM(1, 120));
    return TRUE;
  };
  std::vector<std::u16string> texts;
  std::vector<InputStep> steps;
  for (const Step& step : script) {
    steps.push_back(step.input);
    steps.push_back(Check([&] { texts.push_back(TextOf(1)); }));
  }
  steps.push_back(End(0));
  RunDialog(MakeTemplate(controls), run, std::move(steps));
  std::vector<std::u16string> expected;
  for (const Step& step : script) expected.push_back(step.text);
  EXPECT_EQ(texts, expected);
  // 999 lies outside the range: the step starts from the nearest bound.
  EXPECT_EQ(std::count(run.notifications.begin(), run.notifications.end(), UDN_DELTAPOS), 5);
}

// A 40-row list that holds no data. It asks the handler for each row it draws and reports
// selection and activation.
TEST_F(ControlsTest, TheOwnerDataListViewAsksForVisibleRowsAndActivates) {
  const std::array controls{
      DialogControl{ClassListView, u"", 5, 0, 0, 96, 60,
                    Shown | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_OWNERDATA | LVS_NOCOLUMNHEADER}};
  DialogRun run;
  std::set<int> asked;
  std::vector<int> activated, selectedRows;
  std::u16string textBuffer;
  run.init = [](HWND dialog) {
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    column.cx = 100;
    SendDlgItemMessageW(dialog, 5, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    SendDlgItemMessageW(dialog, 5, LVM_SETITEMCOUNT, 40, 0);
    return TRUE;
  };
  run.notify = [&](HWND, NMHDR& header) {
    if (header.code == LVN_GETDISPINFOW) {
      auto& info = reinterpret_cast<NMLVDISPINFOW&>(header);
      asked.insert(info.item.iItem);
      // Row 27 reads "Row B". textBuffer outlives the handler, so the pointer stays valid until
      // the next request overwrites it.
      textBuffer = u"Row " + std::u16string(1, static_cast<char16_t>(u'A' + info.item.iItem % 26));
      info.item.pszText = textBuffer.data();
    } else if (header.code == LVN_ITEMACTIVATE) {
      activated.push_back(reinterpret_cast<NMITEMACTIVATE&>(header).iItem);
    } else if (header.code == LVN_ITEMCHANGED) {
      const auto& change = reinterpret_cast<NMLISTVIEW&>(header);
      if (change.uNewState & LVIS_SELECTED) selectedRows.push_back(change.iItem);
    }
  };
  HWND list = nullptr;
  int perPage = 0;
  std::set<int> firstPaint;
  LRESULT selected = -1;
  COLORREF highlight = 0;
  std::vector<InputStep> steps{Check([&] {
                                 list = GetDlgItem(headless::TopDialog(), 5);
                                 perPage = static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
                                 // Rows asked for by the first paint, before any key is pressed.
                                 firstPaint = asked;
                               }),
                               Press(VK_DOWN),
                               Press(VK_DOWN),
                               Press(VK_DOWN),
                               Check([&] {
                                 selected = SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
                                 RECT row{};
                                 SendMessageW(list, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row));
                                 // A point just inside the top-right corner of row 2, turned from
                                 // list coordinates into screen coordinates.
                                 POINT corner{row.right - 2, row.top + 1};
                                 ClientToScreen(list, &corner);
                                 highlight = headless::ScreenPixel(corner.x, corner.y);
                                 // Cleared so that asked holds only the rows requested after Enter
                                 // and the 20 Downs.
                                 asked.clear();
                               }),
                               Press(VK_RETURN)};
  // Twenty Downs from row 2 end on row 22.
  for (int i = 0; i < 20; ++i) steps.push_back(Press(VK_DOWN));
  steps.push_back(End(0));
  RunDialog(MakeTemplate(controls), run, std::move(steps));

  ASSERT_GT(perPage, 1);
  std::set<int> visible;
  for (int row = 0; row < perPage; ++row) visible.insert(row);
  EXPECT_EQ(firstPaint, visible);
  EXPECT_EQ(selected, 2);
  EXPECT_EQ(highlight, GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(activated, std::vector<int>{2});
  // With nothing selected at first, the three Downs select rows 0, 1 and 2 in turn.
  EXPECT_EQ((std::vector<int>{selectedRows.begin(), selectedRows.begin() + 3}), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(*asked.rbegin(), 22);  // scrolled with the selection
  // With row 22 at the bottom, the page starts at 22 - perPage + 1. A request at or before that
  // row shows the whole page was drawn: for perPage 5, a row at or before 18.
  EXPECT_LT(*asked.begin(), 22 - perPage + 1 + 1);
}

}  // namespace
