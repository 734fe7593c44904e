// The input half of the headless test interface: keys, text, input scripts and the open dialog's
// controls.
#include "platform/DeviceCore.h"
#include "platform/DeviceInspection.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/headless/HeadlessBackend.h"

namespace headless {

namespace {

DeviceCore& Core() { return Device::Current().Core(); }

// LB_GETCURSEL is negative when nothing is selected, which gives empty text.
std::u16string ListSelection(HWND list) {
  const LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
  if (selected < 0) return {};
  // One unit more than the text length holds the terminator LB_GETTEXT writes; it is popped after
  // the copy.
  std::u16string text(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(selected), 0)) + 1,
                      u'\0');
  SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text.data()));
  text.pop_back();
  return text;
}

}  // namespace

// Pumping after delivery dispatches everything the key sets off before this returns.
void PressKey(UINT vk) {
  Core().DeliverKey(vk);
  PumpUntilIdle();
}

void TypeText(std::u16string_view text) {
  for (WCHAR c : text) Core().DeliverChar(c);
  PumpUntilIdle();
}

void QueueInput(std::vector<InputStep> steps) { Backend().Script().Add(std::move(steps)); }

// Each turn pumps, then ends once the script is empty; a step that ran loops again at once, and
// only a blocked step waits in real time, for a wake or the time left before the deadline.
bool RunInput(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    PumpUntilIdle();
    if (Backend().Script().Empty()) return true;
    if (Backend().Script().RunNext(Backend().Virtual())) continue;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    Backend().WaitForInput(std::chrono::duration_cast<DeviceClock::Duration>(deadline - now));
  }
}

HWND TopDialog() {
  const std::vector<HWND> windows = Core().TopLevelWindows();
  // The list is walked from its end, and the first visible dialog found there is taken as the
  // topmost.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (inspection::IsDialog(*it) && IsWindowVisible(*it)) return *it;
  }
  return nullptr;
}

std::vector<DialogControlInfo> DialogControls() {
  std::vector<DialogControlInfo> controls;
  HWND dialog = TopDialog();
  if (dialog == nullptr) return controls;
  // Children are read in GW_HWNDNEXT order, which sets the order of the result.
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    DialogControlInfo info{};
    info.id = GetDlgCtrlID(child);
    info.className = inspection::ClassName(child);
    info.text = inspection::HasClass(child, ClassListBox) ? ListSelection(child) : inspection::WindowText(child);
    info.style = static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE));
    GetWindowRect(child, &info.rect);
    // The screen rectangle is moved, not resized, so its top-left lands in dialog client
    // coordinates: a control at screen (110,60)-(210,80) in a dialog whose client origin is at
    // (100,40) becomes (10,20)-(110,40).
    POINT topLeft{info.rect.left, info.rect.top};
    ScreenToClient(dialog, &topLeft);
    OffsetRect(&info.rect, topLeft.x - info.rect.left, topLeft.y - info.rect.top);
    info.enabled = IsWindowEnabled(child) != FALSE;
    // Only buttons report a check state; every other class reads unchecked.
    info.checked = inspection::HasClass(child, ClassButton) && SendMessageW(child, BM_GETCHECK, 0, 0) == BST_CHECKED;
    controls.push_back(std::move(info));
  }
  return controls;
}

}  // namespace headless
