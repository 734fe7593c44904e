// The controls of a dialog by id, their texts, numbers and check marks, and the tab order.
#include <string>
#include <vector>

#include "DialogState.h"

namespace {

// Every function here looks windows up in the current device's core.
DeviceCore& Core() { return Device::Current().Core(); }

// A window is a tab stop only when it has WS_TABSTOP, is visible and is not disabled; a handle the
// core does not know never is.
bool IsTabStop(HWND hwnd) {
  Window* window = Core().Find(hwnd);
  return window != nullptr && (window->style & WS_TABSTOP) && (window->style & WS_VISIBLE) &&
         !(window->style & WS_DISABLED);
}

}  // namespace

// The dialog's direct children, in child order, form a ring. `control` is kept in the ring even
// when it is no tab stop, so the step is taken from its place. Example: with stops A, B, C,
// control C and previous FALSE, the index is (2+1)%3 = 0, which is A. When `control` is not in the
// list, the walk starts at the first stop, or at the last one going backwards.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  Window* window = Core().Find(dialog);
  if (window == nullptr) return nullptr;
  std::vector<HWND> stops;
  for (HWND child : window->children) {
    if (IsTabStop(child) || child == control) stops.push_back(child);
  }
  // There are no stops and no `control` among the children, so there is nothing to move to.
  if (stops.empty()) return nullptr;
  auto at = std::find(stops.begin(), stops.end(), control);
  const std::size_t count = stops.size();
  std::size_t index;
  if (at == stops.end()) {
    index = previous ? count - 1 : 0;
  } else {
    const std::size_t here = static_cast<std::size_t>(at - stops.begin());
    // Adding count before subtracting keeps the unsigned index from wrapping below zero: place 0
    // of 3 going backwards gives (0+3-1)%3 = 2.
    index = previous ? (here + count - 1) % count : (here + 1) % count;
  }
  // The control itself is in the list only to find the next one.
  if (stops[index] == control && !IsTabStop(control)) return nullptr;
  return stops[index];
}

// Only direct children are searched, and the first match in child order wins.
HWND GetDlgItem(HWND dialog, int id) {
  Window* window = Core().Find(dialog);
  if (window == nullptr) return nullptr;
  for (HWND child : window->children) {
    if (Window* c = Core().Find(child); c != nullptr && static_cast<int>(c->id) == id) return child;
  }
  return nullptr;
}

// When no control has the id, the result is 0 and nothing is sent.
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND control = GetDlgItem(dialog, id);
  return control == nullptr ? 0 : Core().Send(control, message, wParam, lParam);
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND control = GetDlgItem(dialog, id);
  return control == nullptr ? FALSE : SetWindowTextW(control, text);
}

// When no control has the id, a usable buffer still gets an empty string, so the caller can read
// it.
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int maxCount) {
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) {
    if (text != nullptr && maxCount > 0) text[0] = u'\0';
    return 0;
  }
  return static_cast<UINT>(GetWindowTextW(control, text, maxCount));
}

// A signed value is printed as an int, so 0xFFFFFFFF becomes "-1". The digits are ASCII, so
// widening each char gives the UTF-16 text.
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  const std::string digits = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
  const std::u16string text(digits.begin(), digits.end());
  return SetDlgItemTextW(dialog, id, text.c_str());
}

// Leading spaces are skipped, then an optional minus (signed only), then decimal digits.
// *translated becomes TRUE only when the digits run to the end of the text. Examples: " 42x" gives
// 42 with translated FALSE; "-5" signed gives 0xFFFFFFFB with translated TRUE.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  if (translated != nullptr) *translated = FALSE;
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return 0;
  // One extra slot holds the terminator; the string is then cut to the count that was actually
  // copied.
  std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  std::size_t at = text.find_first_not_of(u' ');
  if (at == std::u16string::npos) return 0;
  const bool negative = isSigned && text[at] == u'-';
  if (negative) ++at;
  long long value = 0;
  std::size_t digits = 0;
  for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at, ++digits) {
    value = value * 10 + (text[at] - u'0');
    // Checked after each digit, so the value stops once it passes 32 bits, before another digit is
    // multiplied in.
    if (value > 0xFFFFFFFFLL) return 0;
  }
  if (digits == 0) return 0;
  if (negative) value = -value;
  // A signed result must fit an int: "-2147483648" is accepted and "2147483648" answers 0.
  if (isSigned && (value > 0x7FFFFFFF || value < -0x80000000LL)) return 0;
  if (translated != nullptr) *translated = at == text.size() ? TRUE : FALSE;
  return static_cast<UINT>(value);
}

// Answers TRUE as soon as the control exists, whatever the control does with BM_SETCHECK.
BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return FALSE;
  Core().Send(control, BM_SETCHECK, check, 0);
  return TRUE;
}

// Answers whatever BM_GETCHECK returns, or 0 when no control has the id.
UINT IsDlgButtonChecked(HWND dialog, int id) {
  return static_cast<UINT>(SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0));
}
