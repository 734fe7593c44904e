// The up-down control ("msctls_updown32"): steps a number written into its buddy, or, bound to a
// list box, the list's selection. It takes the keys its buddy leaves to the dialog.
#include <algorithm>
#include <string>

#include "ChoiceList.h"
#include "ControlBase.h"
#include "ControlProcs.h"
#include "platform/colors.h"
#include "platform/gdi.h"

namespace {

// buddy is the window whose number or list selection is stepped; pos is the current value, kept
// inside the range.
struct UpDownState : ControlState {
  HWND buddy = nullptr;
  int lower = 100;  // the device's default range runs from 100 down to 0
  int upper = 0;
  int pos = 0;
  int width = 0;  // its own width beside the buddy, fixed at the first alignment
};

// A list box buddy makes the control step the list's selection in place of a number.
bool BuddyIsList(const UpDownState& state) { return HasClass(state.buddy, ClassListBox); }

// Buddy text is read or written only with UDS_SETBUDDYINT and a buddy that is not a list box.
bool SetsBuddyInt(HWND hwnd, const UpDownState& state) {
  return (StyleOf(hwnd) & UDS_SETBUDDYINT) && state.buddy != nullptr && !BuddyIsList(state);
}

// The bounds may run either way, as 100 to 0 does, so the clamp uses their minimum and maximum.
int Clamp(const UpDownState& state, int value) {
  return std::clamp(value, std::min(state.lower, state.upper), std::max(state.lower, state.upper));
}

// Example: 1234567 with separators gives "1,234,567"; -5 gives "-5".
std::u16string Number(int value, bool separators) {
  // Widened before negating so the lowest int keeps its magnitude.
  const std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
  std::u16string text = value < 0 ? u"-" : u"";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A separator before every group of three digits counted from the right.
    if (separators && i > 0 && (digits.size() - i) % 3 == 0) text += u',';
    text += static_cast<char16_t>(digits[i]);
  }
  return text;
}

// Reads the buddy's number into the position; false when the text is not a number in the range.
bool ReadBuddy(HWND hwnd, UpDownState& state) {
  // With no buddy number to read, the position stands and counts as valid.
  if (!SetsBuddyInt(hwnd, state)) return true;
  const std::u16string& text = WindowOf(state.buddy)->text;
  long long value = 0;
  bool digits = false;
  const bool negative = !text.empty() && text[0] == u'-';
  for (std::size_t at = negative ? 1 : 0; at < text.size(); ++at) {
    // Commas are skipped anywhere, so "1,2,3" reads as 123.
    if (text[at] == u',') continue;
    if (text[at] < u'0' || text[at] > u'9' || value > 0x7FFFFFFF) return false;
    value = value * 10 + (text[at] - u'0');
    digits = true;
  }
  // Empty text, or "-" alone, is not a number and leaves pos as it was.
  if (!digits) return false;
  const int number = static_cast<int>(negative ? -value : value);
  // pos takes the clamped value even when false comes back: with a range of 0 to 100, "150" sets
  // pos to 100 and gives false.
  state.pos = Clamp(state, number);
  return state.pos == number;
}

void WriteBuddy(HWND hwnd, const UpDownState& state) {
  if (!SetsBuddyInt(hwnd, state)) return;
  const std::u16string text = Number(state.pos, !(StyleOf(hwnd) & UDS_NOTHOUSANDS));
  SetWindowTextW(state.buddy, text.c_str());
}

// Places the control at its buddy's right (or left) edge, narrowing the buddy to make room.
void Align(HWND hwnd, UpDownState& state) {
  const DWORD style = StyleOf(hwnd);
  Window* self = WindowOf(hwnd);
  Window* buddy = WindowOf(state.buddy);
  if (buddy == nullptr || self == nullptr || !(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) return;
  const int height = buddy->rect.bottom - buddy->rect.top;
  // The width is fixed once: the control's own width if it has one, else the buddy's height for a
  // square control.
  if (state.width <= 0) state.width = self->rect.right > self->rect.left ? self->rect.right - self->rect.left : height;
  const int width = state.width;
  RECT place = buddy->rect;
  // When the control already touches the buddy's edge, the buddy is not narrowed again, so
  // aligning twice does not shrink it twice.
  const bool placed =
      (style & UDS_ALIGNRIGHT) ? self->rect.left == buddy->rect.right : self->rect.right == buddy->rect.left;
  if (!placed) {
    if (style & UDS_ALIGNRIGHT) {
      place.right -= width;
    } else {
      place.left += width;
    }
  }
  POINT origin{0, 0};
  // The parent's top-left is subtracted so both positions are given relative to the parent for
  // SetWindowPos.
  if (Window* parent = WindowOf(self->parent)) origin = POINT{parent->rect.left, parent->rect.top};
  SetWindowPos(state.buddy, nullptr, place.left - origin.x, place.top - origin.y, place.right - place.left,
               place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
  const int x = (style & UDS_ALIGNRIGHT) ? place.right : place.left - width;
  SetWindowPos(hwnd, nullptr, x - origin.x, place.top - origin.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool Announce(HWND hwnd, int pos, int delta) {
  NMUPDOWN change{};
  change.iPos = pos;
  change.iDelta = delta;
  // A nonzero answer from the parent to UDN_DELTAPOS cancels the step.
  return NotifyParent(hwnd, change.hdr, UDN_DELTAPOS) == 0;
}

// One step toward the upper bound (`up`) or the lower one, wrapping with UDS_WRAP.
void StepNumber(HWND hwnd, UpDownState& state, bool up) {
  ReadBuddy(hwnd, state);
  // Up moves toward the upper bound whichever is larger, so with the default range of 100 to 0 up
  // subtracts 1.
  const int towardUpper = state.upper >= state.lower ? 1 : -1;
  const int delta = up ? towardUpper : -towardUpper;
  int next = state.pos + delta;
  if (next != Clamp(state, next)) {
    if (!(StyleOf(hwnd) & UDS_WRAP)) return;
    // Wrapping lands on the far bound: a step up past upper goes to lower.
    next = up ? state.lower : state.upper;
  }
  // The parent gets the old position and the step before pos changes.
  if (!Announce(hwnd, state.pos, delta)) return;
  state.pos = next;
  WriteBuddy(hwnd, state);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void StepList(HWND hwnd, UpDownState& state, bool forward) {
  const auto count = static_cast<int>(SendMessageW(state.buddy, LB_GETCOUNT, 0, 0));
  if (count <= 0) return;
  const auto current = static_cast<int>(SendMessageW(state.buddy, LB_GETCURSEL, 0, 0));
  // With no selection, either direction goes to item 0.
  int next = current < 0 ? 0 : current + (forward ? 1 : -1);
  if (next < 0 || next >= count) {
    if (!(StyleOf(hwnd) & UDS_WRAP)) return;
    next = forward ? 0 : count - 1;
  }
  // The delta is next minus current, so wrapping from the last of 5 items to the first reports -4.
  if (!Announce(hwnd, current, next - current)) return;
  SendMessageW(state.buddy, LB_SETCURSEL, static_cast<WPARAM>(next), 0);
  // Sent as from the list itself, so the dialog handles it as a list change.
  NotifyCommand(state.buddy, LBN_SELCHANGE);
}

// Answers whether the key was taken.
bool Key(HWND hwnd, UpDownState& state, UINT vk) {
  const DWORD style = StyleOf(hwnd);
  // With a list buddy, Left and Right step the list whatever UDS_ARROWKEYS says, and Enter opens
  // the choices only with UDS_EXPANDABLE.
  if (BuddyIsList(state)) {
    if (vk == VK_LEFT || vk == VK_RIGHT) {
      StepList(hwnd, state, vk == VK_RIGHT);
      return true;
    }
    if (vk == VK_RETURN && (style & UDS_EXPANDABLE)) {
      OpenChoices(state.buddy, WindowOf(hwnd)->text);
      return true;
    }
    return false;
  }
  if (!(style & UDS_ARROWKEYS)) return false;
  // UDS_HORZ makes Right step up and Left step down.
  const UINT up = (style & UDS_HORZ) ? VK_RIGHT : VK_UP;
  const UINT down = (style & UDS_HORZ) ? VK_LEFT : VK_DOWN;
  if (vk != up && vk != down) return false;
  StepNumber(hwnd, state, vk == up);
  return true;
}

void Draw(HWND hwnd, HDC dc, const RECT& client) {
  const UpDownState* state = StateOf<UpDownState>(hwnd);
  FillSolid(dc, client, GetSysColor(COLOR_WINDOW));
  // A list buddy always gets left and right arrows, as Left and Right step it.
  const bool horizontal = (StyleOf(hwnd) & UDS_HORZ) || (state != nullptr && BuddyIsList(*state));
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
  HGDIOBJ old = SelectObject(dc, pen);
  const int width = client.right - client.left, height = client.bottom - client.top;
  // Two small solid triangles: left and right, or up and down.
  const int size = std::max(2, std::min(horizontal ? width / 4 : width / 3, height / 3));
  // Each pass draws one line of each triangle, one pixel longer on each side than the last, from
  // the tip out.
  for (int k = 0; k < size; ++k) {
    if (horizontal) {
      const int cy = height / 2, xl = width / 4 - size / 2 + k, xr = 3 * width / 4 + size / 2 - k;
      MoveToEx(dc, xl, cy - k, nullptr);
      LineTo(dc, xl, cy + k + 1);
      MoveToEx(dc, xr, cy - k, nullptr);
      LineTo(dc, xr, cy + k + 1);
    } else {
      const int cx = width / 2, yt = height / 4 - size / 2 + k, yb = 3 * height / 4 + size / 2 - k;
      MoveToEx(dc, cx - k, yt, nullptr);
      LineTo(dc, cx + k + 1, yt);
      MoveToEx(dc, cx - k, yb, nullptr);
      LineTo(dc, cx + k + 1, yb);
    }
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

LRESULT Message(HWND hwnd, UpDownState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case UDM_SETRANGE:
      // The 16-bit range has upper in the low word and lower in the high word, each signed.
      state.upper = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam)));
      state.lower = static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam)));
      return 0;
    case UDM_GETRANGE:
      return MAKELPARAM(static_cast<WORD>(state.upper), static_cast<WORD>(state.lower));
    case UDM_SETRANGE32:
      state.lower = static_cast<int>(static_cast<LPARAM>(wParam));
      state.upper = static_cast<int>(lParam);
      return 0;
    case UDM_GETRANGE32:
      if (wParam != 0) *reinterpret_cast<int*>(wParam) = state.lower;
      if (lParam != 0) *reinterpret_cast<int*>(lParam) = state.upper;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      const int previous = state.pos;
      // UDM_SETPOS reads a signed low word; the value is clamped, written to the buddy, and the
      // old position returned.
      state.pos = Clamp(state, message == UDM_SETPOS ? static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam)))
                                                     : static_cast<int>(lParam));
      WriteBuddy(hwnd, state);
      return previous;
    }
    case UDM_GETPOS: {
      const bool valid = ReadBuddy(hwnd, state);
      // The high word is nonzero when the buddy's text was not a number in range.
      return MAKELPARAM(static_cast<WORD>(state.pos), valid ? 0 : 1);
    }
    case UDM_GETPOS32: {
      const bool valid = ReadBuddy(hwnd, state);
      // The flag is TRUE when the text was not valid.
      if (lParam != 0) *reinterpret_cast<BOOL*>(lParam) = valid ? FALSE : TRUE;
      return state.pos;
    }
    case UDM_SETBUDDY: {
      // A null buddy keeps the one there is and aligns the control to it again.
      HWND previous = state.buddy;
      // A null buddy keeps the current one, which is aligned again.
      if (wParam != 0) state.buddy = reinterpret_cast<HWND>(wParam);
      Align(hwnd, state);
      return reinterpret_cast<LRESULT>(previous);
    }
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(state.buddy);
    default:
      return 0;
  }
}

}  // namespace

LRESULT UpDownControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleFontMessage(hwnd, message, wParam, lParam, &result)) return result;
  if (message == WM_CREATE) {
    UpDownState& state = AttachState<UpDownState>(hwnd);
    if (StyleOf(hwnd) & UDS_AUTOBUDDY) {
      // UDS_AUTOBUDDY takes the window before this one in the z-order as buddy and aligns to it.
      state.buddy = GetWindow(hwnd, GW_HWNDPREV);
      Align(hwnd, state);
    }
    return 0;
  }
  UpDownState* state = StateOf<UpDownState>(hwnd);
  if (state == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  // Every up-down message in this range goes to Message; those it does not handle answer 0.
  if (message >= UDM_SETRANGE && message <= UDM_GETPOS32) return Message(hwnd, *state, message, wParam, lParam);
  switch (message) {
    case WM_KEYDOWN:
      return Key(hwnd, *state, static_cast<UINT>(wParam)) ? 1 : 0;
    case WM_PAINT:
      PaintControl(hwnd, [hwnd](HDC dc, const RECT& client) { Draw(hwnd, dc, client); });
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}
