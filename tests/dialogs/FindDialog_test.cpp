// The Find Next dialog on the headless device, driven by keys from inside its modal loop.
#include "dialogs/FindDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/DialogScript.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/HeadlessShell.h"
#include "platform/platform.h"
#include "resources/ResourceIds.h"
#include "resources/Resources.h"
#include "support/DeviceFixture.h"

namespace {

// A find request over a buffer of `capacity` characters that starts with `text`.
class FindRequest {
 public:
  // The buffer holds `capacity` zeros with `text` copied over its start, so it stays terminated
  // whenever the text is shorter. wFindWhatLen reports the full capacity to the dialog.
  FindRequest(std::u16string_view text, DWORD flags, WORD capacity = 260) : buffer_(capacity, u'\0') {
    text.copy(buffer_.data(), text.size());
    record_.lStructSize = 40;
    record_.Flags = flags;
    record_.lpstrFindWhat = buffer_.data();
    record_.wFindWhatLen = capacity;
  }
  // Copies are deleted because the record points into this object's buffer.
  FindRequest(const FindRequest&) = delete;
  FindRequest& operator=(const FindRequest&) = delete;

  FINDREPLACEW* Record() { return &record_; }
  // Reads up to the first NUL, which is what the dialog left in the buffer.
  std::u16string Text() const { return buffer_.c_str(); }
  DWORD Flags() const { return record_.Flags; }

 private:
  std::u16string buffer_;
  FINDREPLACEW record_{};
};

// What the dialog's controls show.
struct Shown {
  std::u16string text;
  std::u16string direction;
  bool matchCase = false;
};

// Controls that the dialog lacks leave their fields at the defaults.
Shown ReadControls() {
  Shown shown;
  for (const auto& control : headless::DialogControls()) {
    if (control.id == static_cast<int>(IDC_FIND_WHAT)) shown.text = control.text;
    if (control.id == static_cast<int>(IDC_FIND_DIRECTION)) shown.direction = control.text;
    if (control.id == static_cast<int>(IDC_FIND_MATCH_CASE)) shown.matchCase = control.checked;
  }
  return shown;
}

class FindDialogTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    RegisterResources(nullptr, &ViewerResources());
  }

  // Runs the dialog with `steps` queued after a look at the opened controls.
  BOOL Run(FindRequest& request, std::vector<InputStep> steps) {
    // The look at the controls is queued first, so it sees them as they opened, before any key
    // changes them.
    std::vector<InputStep> script{Check([this] { opened_ = ReadControls(); })};
    script.insert(script.end(), std::make_move_iterator(steps.begin()), std::make_move_iterator(steps.end()));
    headless::QueueInput(std::move(script));
    return ShowFindDialog(request.Record());
  }

  Shown opened_;
};

TEST_F(FindDialogTest, FindReturnsTheTextDirectionAndMatchCase) {
  struct Case {
    const char* name;
    std::u16string startText;
    DWORD startFlags;
    std::vector<InputStep> steps;
    std::u16string text;
    DWORD flags;
  };
  // Focus starts in the text; Down moves to the direction list, then to the check box.
  Case cases[] = {
      {"flags 0 opens with Down", u"", 0, {Type(u"needle")}, u"needle", FR_DOWN},
      {"Back erases, match case ticked",
       u"",
       0,
       {Type(u"needles"), Press(VK_TBACK), Press(VK_DOWN), Press(VK_DOWN), Press(VK_RETURN)},
       u"needle",
       FR_DOWN | FR_MATCHCASE},
      {"Up clears both direction bits",
       u"old",
       FR_DOWN | FR_MATCHCASE,
       {Press(VK_DOWN), Press(VK_RIGHT), Press(VK_DOWN), Press(VK_RETURN)},
       u"old",
       0},
      {"From Beginning", u"old", FR_DOWN, {Press(VK_DOWN), Press(VK_RIGHT), Press(VK_RIGHT)}, u"old", FR_FROMBEGINNING},
      {"empty text", u"", FR_MATCHCASE, {}, u"", FR_DOWN | FR_MATCHCASE},
      {"the last text, selected, typed over", u"rain", FR_DOWN, {Type(u"town")}, u"town", FR_DOWN},
      {"the last text, selected, erased by Back", u"rain", FR_DOWN, {Press(VK_TBACK)}, u"", FR_DOWN},
  };
  // In these cases the list opens at Down, and Right steps on to Up and then to From Beginning. In
  // the second case, Back erases the final "s" of "needles", two Downs reach the check box and
  // Return ticks it. Done adds FR_DOWN even for empty text. The starting text is selected, so
  // typing or Back replaces it.
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    FindRequest request(c.startText, c.startFlags);
    // Every case ends with the left soft key, Done, which makes the dialog return TRUE.
    c.steps.push_back(Press(VK_TSOFT1));
    EXPECT_TRUE(Run(request, std::move(c.steps)));
    EXPECT_EQ(opened_.text, c.startText);
    EXPECT_EQ(opened_.direction, u"Down");
    EXPECT_EQ(opened_.matchCase, (c.startFlags & FR_MATCHCASE) != 0);
    EXPECT_EQ(request.Text(), c.text);
    EXPECT_EQ(request.Flags(), c.flags);
  }
}

// With FR_SHOWDIRECTION the list opens at the entry the direction bits name, and the bit stays.
TEST_F(FindDialogTest, OpensAtTheDirectionTheRequestNames) {
  struct Case {
    DWORD flags;
    std::u16string direction;
    std::vector<InputStep> steps;
    DWORD returned;
  };
  const Case cases[] = {
      {FR_SHOWDIRECTION | FR_DOWN, u"Down", {}, FR_SHOWDIRECTION | FR_DOWN},
      {FR_SHOWDIRECTION, u"Up", {}, FR_SHOWDIRECTION},
      {FR_SHOWDIRECTION | FR_FROMBEGINNING | FR_MATCHCASE,
       u"From Beginning",
       {},
       FR_SHOWDIRECTION | FR_FROMBEGINNING | FR_MATCHCASE},
      {FR_SHOWDIRECTION, u"Up", {Press(VK_DOWN), Press(VK_LEFT)}, FR_SHOWDIRECTION | FR_DOWN},
      {FR_SHOWDIRECTION | FR_FROMBEGINNING, u"From Beginning", {Press(VK_DOWN), Press(VK_LEFT)}, FR_SHOWDIRECTION},
  };
  // Left steps back through the list: from Up to Down, and from From Beginning to Up, which leaves
  // no direction bit set.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.flags << " " << c.steps.size());
    FindRequest request(u"old", c.flags);
    // The steps are copied because the cases are const and Run takes its steps by value.
    std::vector<InputStep> steps = c.steps;
    steps.push_back(Press(VK_TSOFT1));
    EXPECT_TRUE(Run(request, std::move(steps)));
    EXPECT_EQ(opened_.direction, c.direction);
    EXPECT_EQ(request.Flags(), c.returned);
  }
}

TEST_F(FindDialogTest, CancelKeepsTheRequest) {
  FindRequest request(u"old", FR_MATCHCASE);
  // The typed text and the changed direction are dropped: the right soft key cancels, and the
  // record keeps its text and flags.
  EXPECT_FALSE(Run(request, {Type(u"new"), Press(VK_DOWN), Press(VK_RIGHT), Press(VK_TSOFT2)}));
  EXPECT_EQ(request.Text(), u"old");
  EXPECT_EQ(request.Flags(), FR_MATCHCASE);
}

TEST_F(FindDialogTest, TextMustLeaveRoomForItsTerminator) {
  struct Case {
    WORD capacity;
    std::size_t typed;
    INT_PTR result;
  };
  // With a capacity of 260, 259 characters fit beside the terminator but 260 do not. A capacity of
  // 1 leaves room for no character at all.
  for (const Case& c : {Case{260, 259, IDOK}, Case{260, 260, kFindTextTooLong}, Case{1, 1, kFindTextTooLong}}) {
    SCOPED_TRACE(testing::Message() << c.capacity << " " << c.typed);
    FindRequest request(u"", FR_MATCHCASE, c.capacity);
    const std::u16string typed(c.typed, u'x');
    headless::QueueInput({Type(typed), Press(VK_TSOFT1)});
    // The dialog is run through DialogBoxParamW with FindDialogProc so that the raw end code, IDOK
    // or kFindTextTooLong, can be checked.
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(IDD_FIND), nullptr, &FindDialogProc,
                              reinterpret_cast<LPARAM>(request.Record())),
              c.result);
    EXPECT_EQ(request.Text(), c.result == IDOK ? typed : u"");
    // The flags change only when the text is accepted.
    EXPECT_EQ(request.Flags(), c.result == IDOK ? FR_DOWN | FR_MATCHCASE : FR_MATCHCASE);
  }
  FindRequest request(u"old", 0, 4);
  // Through ShowFindDialog the same failure comes back as FALSE, with the text and flags
  // untouched.
  EXPECT_FALSE(Run(request, {Type(u"wxyz"), Press(VK_TSOFT1)}));
  EXPECT_EQ(request.Text(), u"old");
  EXPECT_EQ(request.Flags(), 0u);
}

TEST_F(FindDialogTest, HelpOpensTheFindTopic) {
  FindRequest request(u"", 0);
  // WM_HELP is sent from inside the modal loop. The right soft key then closes the dialog, so Run
  // returns FALSE.
  EXPECT_FALSE(Run(request, {Check([] { SendMessageW(headless::TopDialog(), WM_HELP, 0, 0); }), Press(VK_TSOFT2)}));
  ASSERT_FALSE(headless::LaunchedCommands().empty());
  // The last argument of the launched command ends with the find topic's anchor.
  EXPECT_TRUE(headless::LaunchedCommands().back().back().ends_with("#find"));
}

}  // namespace
