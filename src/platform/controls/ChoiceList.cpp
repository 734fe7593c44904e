/*
 * Shows a list box's entries as a modal, full-screen pick and writes the choice back. OpenChoices
 * builds a ChoiceList popup over the visible desktop, with Select and Cancel soft keys and a child
 * list box. It copies the entries, font and selection across and hangs a ChoiceState on the popup.
 * ChoiceListProc turns the action key or Select into Choose, and Back or Cancel into done; the
 * modal loop runs until done is set. The popup is then destroyed, and a changed pick is set on the
 * source list box with LBN_SELCHANGE.
 */
#include "ChoiceList.h"

#include <string>

#include "ControlBase.h"
#include "ControlProcs.h"
#include "ModalLoop.h"
#include "ShellState.h"
#include "WindowRecords.h"
#include "platform/device.h"
#include "platform/gdi.h"
#include "platform/shell.h"
#include "platform/system.h"

namespace {

// list is the popup's child list box. done ends the modal loop. chosen is the child's selection
// when chosen, and stays -1 when the choice is left by Back or Cancel.
struct ChoiceState : WindowExtra {
  HWND list = nullptr;
  bool done = false;
  int chosen = -1;
};

constexpr UINT_PTR kChoiceListId = 1;

void Choose(ChoiceState& state) {
  state.chosen = static_cast<int>(SendMessageW(state.list, LB_GETCURSEL, 0, 0));
  state.done = true;
}

}  // namespace

// Until OpenChoices attaches the state, every message falls to the default procedure. Keys other
// than Return and VK_TBACK are left unhandled with 0.
LRESULT ChoiceListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ChoiceState* state = StateOf<ChoiceState>(hwnd);
  if (message == WM_KEYDOWN && state != nullptr) {
    if (wParam == VK_RETURN) {
      Choose(*state);
      return 1;
    }
    if (wParam == VK_TBACK) {
      state->done = true;
      return 1;
    }
    return 0;
  }
  if (message == WM_COMMAND && state != nullptr) {
    // IDOK and IDCANCEL arrive from the Select and Cancel soft keys.
    if (LOWORD(wParam) == IDOK) Choose(*state);
    if (LOWORD(wParam) == IDCANCEL) state->done = true;
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void OpenChoices(HWND listBox, std::u16string_view title) {
  Window* owner = WindowOf(listBox);
  if (owner == nullptr) return;
  HWND topLevel = GetParent(listBox);
  const RECT desktop = Device::Current().Core().VisibleDesktop();
  const std::u16string caption(title);
  // The popup covers the visible desktop and is owned by the list box's parent.
  HWND choice =
      CreateWindowExW(0, ChoiceListClassName, caption.c_str(), WS_POPUP | WS_VISIBLE, desktop.left, desktop.top,
                      desktop.right - desktop.left, desktop.bottom - desktop.top, topLevel, nullptr, nullptr, nullptr);
  if (choice == nullptr) return;
  // The soft keys do what the action key and Back do.
  Device::Current().Shell().Bars().Create(choice,
                                          {SoftKey{IDOK, u"Select", nullptr, TBSTATE_ENABLED, TBSTYLE_AUTOSIZE},
                                           SoftKey{IDCANCEL, u"Cancel", nullptr, TBSTATE_ENABLED, TBSTYLE_AUTOSIZE}},
                                          nullptr);
  HWND list = CreateWindowExW(0, ClassListBox.data(), u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0,
                              desktop.right - desktop.left, desktop.bottom - desktop.top, choice,
                              reinterpret_cast<HMENU>(kChoiceListId), nullptr, nullptr);
  // A reference is taken before the pointer moves into the window record; the object itself stays
  // put.
  auto state = std::make_unique<ChoiceState>();
  ChoiceState& choiceState = *state;
  WindowOf(choice)->extra = std::move(state);
  choiceState.list = list;

  SendMessageW(list, WM_SETFONT, SendMessageW(listBox, WM_GETFONT, 0, 0), FALSE);
  const auto count = static_cast<int>(SendMessageW(listBox, LB_GETCOUNT, 0, 0));
  for (int index = 0; index < count; ++index) {
    // LB_GETTEXTLEN excludes the terminator that LB_GETTEXT writes, so the buffer has one more
    // unit, removed after. Example: "Red" gives length 3, a 4-unit buffer, then 3 units again.
    std::u16string text(static_cast<std::size_t>(SendMessageW(listBox, LB_GETTEXTLEN, index, 0)) + 1, u'\0');
    SendMessageW(listBox, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.pop_back();
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  const LRESULT before = SendMessageW(listBox, LB_GETCURSEL, 0, 0);
  // With no selection, LB_GETCURSEL gives a negative value and the pick starts at the first entry.
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(before < 0 ? 0 : before), 0);
  InvalidateRect(choice, nullptr, TRUE);
  SetFocus(list);

  RunModalLoop(choice, [choice] {
    ChoiceState* current = StateOf<ChoiceState>(choice);
    // A missing state also ends the loop, so it does not wait on a popup that has lost its state.
    return current == nullptr || current->done;
  });
  ChoiceState* ended = StateOf<ChoiceState>(choice);
  const int chosen = ended == nullptr ? -1 : ended->chosen;
  ShowWindow(choice, SW_HIDE);
  DestroyWindow(choice);
  // The source list box may have been destroyed during the loop; then nothing is written back.
  if (!IsWindow(listBox)) return;
  // The pick is compared with the original selection. Example: no selection (-1) and the first
  // entry picked (0) counts as a change and notifies.
  if (chosen >= 0 && chosen != before) {
    SendMessageW(listBox, LB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
    NotifyCommand(listBox, LBN_SELCHANGE);
  }
  SetFocus(listBox);
}
