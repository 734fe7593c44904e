/*
 * Emulates the device's window manager on one UI thread: it registers window classes, keeps
 * windows in a map ordered by handle, moves posted and sent messages through a MessageQueue, and
 * serves timers from a TimerTable. Get loops in a fixed order: pump input, take a ready message,
 * let the backend idle, try again, then wait until the next timer is due. TakeReady picks messages
 * in priority order: cross-thread calls, posted messages, quit, synthesized paints, then due
 * timers. Sends from other threads are run on the UI thread, and live_ is locked so any thread can
 * check a handle. The Deliver methods turn device input into posted messages.
 */
#include "platform/DeviceCore.h"

#include <algorithm>

#include "MessageQueue.h"
#include "TimerTable.h"
#include "WindowRecords.h"
#include "platform/DesktopInput.h"
#include "platform/device.h"
#include "platform/rects.h"

namespace {

// A null filter matches every window; otherwise the window must be the filter itself or one of its
// descendants.
bool MatchesFilter(HWND hwnd, HWND filter) {
  return filter == nullptr || hwnd == filter || Device::Current().Core().IsSelfOrDescendant(hwnd, filter);
}

// Class names match without regard to ASCII case, as on the device.
bool SameClassName(std::u16string_view a, std::u16string_view b) {
  // Only A–Z are folded, so letters outside ASCII must match exactly.
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

// Both bounds zero means no range filter; otherwise both bounds are inclusive.
bool InRange(UINT message, UINT filterMin, UINT filterMax) {
  if (filterMin == 0 && filterMax == 0) return true;
  return message >= filterMin && message <= filterMax;
}

// Heights of the strips the device draws above and below the visible desktop, at 96 pixels per
// inch; they scale with the profile's density.
constexpr int kTitleStripHeight = 20;
// VisibleDesktop scales both heights; at 192 pixels per inch they become 40 and 52.
constexpr int kSoftKeyBarHeight = 26;

}  // namespace

// The constructing thread's id is kept in uiThread_; Send calls window procedures directly only
// when IsUiThread holds.
DeviceCore::DeviceCore(DeviceBackend& backend)
    : backend_(backend),
      uiThread_(std::this_thread::get_id()),
      queue_(std::make_unique<MessageQueue>(backend)),
      timers_(std::make_unique<TimerTable>()) {}

DeviceCore::~DeviceCore() = default;

// Returns 0 when the name or procedure is missing or the name is already taken in any case;
// otherwise 0xC000 plus the count of classes, so the first class gets 0xC001.
WORD DeviceCore::RegisterClass(const WNDCLASSW& wc) {
  if (wc.lpszClassName == nullptr || wc.lpfnWndProc == nullptr) return 0;
  std::u16string name(wc.lpszClassName);
  for (const auto& existing : classes_) {
    if (SameClassName(existing->name, name)) return 0;
  }
  classes_.push_back(std::make_unique<WindowClass>(
      WindowClass{std::move(name), wc.lpfnWndProc, wc.hInstance, wc.hbrBackground, wc.style}));
  return static_cast<WORD>(0xC000 + classes_.size());
}

// Refused while any window still uses the class, because each window points at the WindowClass
// object that erase would free.
bool DeviceCore::UnregisterClass(std::u16string_view name) {
  auto it = std::find_if(classes_.begin(), classes_.end(), [&](const auto& c) { return SameClassName(c->name, name); });
  if (it == classes_.end()) return false;
  for (const auto& [handle, window] : windows_) {
    if (window->windowClass == it->get()) return false;
  }
  classes_.erase(it);
  return true;
}

HWND DeviceCore::NewHandle() {
  // Handles are never reused, so a stale handle can never name a newer window. They are even, so
  // the lowest bit that SetForegroundWindow accepts never names another window.
  HWND handle = reinterpret_cast<HWND>(nextHandle_);
  nextHandle_ += 2;
  return handle;
}

// Fails with null when the class is unknown or a parent is given that no longer exists.
HWND DeviceCore::CreateWindow(const CREATESTRUCTW& cs) {
  if (cs.lpszClass == nullptr) return nullptr;
  auto cls = std::find_if(classes_.begin(), classes_.end(),
                          [&](const auto& c) { return SameClassName(c->name, cs.lpszClass); });
  if (cls == classes_.end()) return nullptr;
  if (cs.hwndParent != nullptr && Find(cs.hwndParent) == nullptr) return nullptr;

  auto window = std::make_unique<Window>();
  window->handle = NewHandle();
  window->windowClass = cls->get();
  window->proc = (*cls)->proc;
  window->parent = cs.hwndParent;
  window->style = static_cast<DWORD>(cs.style);
  window->exStyle = cs.dwExStyle;
  // The menu handle is read as a control id only for child windows.
  window->id = (cs.style & WS_CHILD) ? reinterpret_cast<UINT_PTR>(cs.hMenu) : 0;
  if (cs.lpszName != nullptr) window->text = cs.lpszName;

  RECT desktop = VisibleDesktop();
  // Each CW_USEDEFAULT falls back to the visible desktop, so a window with all four defaults fills
  // it.
  int x = cs.x == CW_USEDEFAULT ? desktop.left : cs.x;
  int y = cs.y == CW_USEDEFAULT ? desktop.top : cs.y;
  int cx = cs.cx == CW_USEDEFAULT ? desktop.right - desktop.left : cs.cx;
  int cy = cs.cy == CW_USEDEFAULT ? desktop.bottom - desktop.top : cs.cy;
  // Child coordinates are relative to the parent and are stored as screen coordinates: a child at
  // (10,5) in a parent at (0,20) gets a rect starting at (10,25).
  if (Window* parent = Find(cs.hwndParent); parent != nullptr && (cs.style & WS_CHILD)) {
    x += parent->rect.left;
    y += parent->rect.top;
  }
  window->rect = RECT{x, y, x + cx, y + cy};

  HWND hwnd = window->handle;
  // Children are kept in creation order; DeliverClick searches them from the end.
  if (Window* parent = Find(cs.hwndParent)) parent->children.push_back(hwnd);
  windows_.emplace(hwnd, std::move(window));
  {
    // live_ has its own mutex because Post and IsLive read it from other threads, while windows_
    // is used only on the UI thread.
    std::lock_guard lock(liveMutex_);
    live_.insert(hwnd);
  }

  // WM_CREATE sees the resolved position and size, already shifted by the parent's origin.
  CREATESTRUCTW created = cs;
  created.x = x;
  created.y = y;
  created.cx = cx;
  created.cy = cy;
  // A procedure that returns -1 from WM_CREATE cancels creation: the window is destroyed and the
  // caller gets null.
  if (Send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&created)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  return hwnd;
}

// WM_DESTROY reaches the window before its children, which are then destroyed depth-first.
bool DeviceCore::DestroyWindow(HWND hwnd) {
  Window* window = Find(hwnd);
  if (window == nullptr) return false;
  Send(hwnd, WM_DESTROY, 0, 0);
  // The procedure may have destroyed children already; take the list as it is now.
  window = Find(hwnd);
  if (window == nullptr) return true;
  // A copy is needed because each child's Unlink erases that child from this list.
  std::vector<HWND> children = window->children;
  for (HWND child : children) DestroyWindow(child);
  // The window's timers are killed so none can fire for a handle that no longer exists.
  timers_->KillAll(hwnd);
  Unlink(hwnd);
  return true;
}

void DeviceCore::Unlink(HWND hwnd) {
  auto it = windows_.find(hwnd);
  if (it == windows_.end()) return;
  if (Window* parent = Find(it->second->parent)) std::erase(parent->children, hwnd);
  // Focus and activation are cleared so KeyTarget never returns a destroyed window.
  if (focus_ == hwnd) focus_ = nullptr;
  if (active_ == hwnd) active_ = nullptr;
  // The extra state goes last, once the tables no longer hold the window.
  std::unique_ptr<Window> window = std::move(it->second);
  windows_.erase(it);
  // live_ is cleared last, under its mutex, after the window has left windows_.
  std::lock_guard lock(liveMutex_);
  live_.erase(hwnd);
}

Window* DeviceCore::Find(HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  auto it = windows_.find(hwnd);
  return it == windows_.end() ? nullptr : it->second.get();
}

bool DeviceCore::IsLive(HWND hwnd) const {
  std::lock_guard lock(liveMutex_);
  return live_.contains(hwnd);
}

// Returns the first match in handle order, which is the oldest window; a null criterion is not
// checked, and titles compare exactly.
HWND DeviceCore::FindTopLevel(const std::u16string* className, const std::u16string* title) {
  for (const auto& [handle, window] : windows_) {
    // Only a window with both a parent and WS_CHILD is skipped; a window that has a parent but
    // lacks WS_CHILD counts as top-level here.
    if (window->parent != nullptr && (window->style & WS_CHILD)) continue;
    if (className != nullptr && !SameClassName(window->windowClass->name, *className)) continue;
    if (title != nullptr && window->text != *title) continue;
    return handle;
  }
  return nullptr;
}

// Lists windows by WS_CHILD alone, in handle order: front() is the oldest and back() the newest.
std::vector<HWND> DeviceCore::TopLevelWindows() const {
  std::vector<HWND> list;
  for (const auto& [handle, window] : windows_) {
    if (!(window->style & WS_CHILD)) list.push_back(handle);
  }
  return list;
}

// The walk starts with hwnd itself and stops at the first handle that is not in the table.
bool DeviceCore::IsSelfOrDescendant(HWND hwnd, HWND ancestor) {
  for (Window* window = Find(hwnd); window != nullptr; window = Find(window->parent)) {
    if (window->handle == ancestor) return true;
  }
  return false;
}

// For example, a 480×800 screen at 96 pixels per inch gives {0, 20, 480, 774}.
RECT DeviceCore::VisibleDesktop() const {
  const DeviceProfile& profile = Device::Current().Profile();
  auto scaled = [&](int pixels) { return pixels * profile.pixelsPerInch / 96; };
  return RECT{0, scaled(kTitleStripHeight), profile.screenWidth, profile.screenHeight - scaled(kSoftKeyBarHeight)};
}

// A null hwnd posts a thread message; a handle that is not live is refused and false is returned.
bool DeviceCore::Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd != nullptr && !IsLive(hwnd)) return false;
  MSG msg{};
  msg.hwnd = hwnd;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = static_cast<DWORD>(backend_.Clock().Now().count());
  queue_->Post(msg);
  return true;
}

// From another thread, the same call is handed to the UI thread through SendAcross and its result
// is returned; an unknown window yields 0.
LRESULT DeviceCore::Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsUiThread()) {
    return queue_->SendAcross([this, hwnd, message, wParam, lParam] { return Send(hwnd, message, wParam, lParam); });
  }
  Window* window = Find(hwnd);
  if (window == nullptr) return 0;
  return window->proc(hwnd, message, wParam, lParam);
}

void DeviceCore::PostCall(std::function<void()> call) { queue_->PostAcross(std::move(call)); }

// A WM_TIMER that carries a callback in lParam goes to that callback and never to the window
// procedure.
LRESULT DeviceCore::Dispatch(const MSG& msg) {
  if (msg.message == WM_TIMER && msg.lParam != 0) {
    auto proc = reinterpret_cast<TIMERPROC>(msg.lParam);
    proc(msg.hwnd, WM_TIMER, msg.wParam, GetTickCount());
    return 0;
  }
  if (msg.hwnd == nullptr) return 0;
  return Send(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

// With remove false this only looks at the queue without taking anything. Calls sent from other
// threads run first, on every poll, even when nothing else is waiting.
std::optional<MSG> DeviceCore::TakeReady(HWND filter, UINT filterMin, UINT filterMax, bool remove) {
  queue_->RunSentCalls();
  auto accept = [&](const MSG& msg) {
    // Thread messages (no window) come only to an unfiltered GetMessageW.
    bool forWindow = filter == nullptr || (msg.hwnd != nullptr && MatchesFilter(msg.hwnd, filter));
    return InRange(msg.message, filterMin, filterMax) && forWindow;
  };
  if (auto msg = queue_->TakePosted(accept, remove)) return msg;
  // Quit is reported only once no posted message passes the filter.
  if (auto code = queue_->TakeQuit(remove)) {
    MSG quit{};
    quit.message = WM_QUIT;
    quit.wParam = static_cast<WPARAM>(*code);
    return quit;
  }
  // Paint messages are never queued; each call creates at most one, from the first window in
  // handle order whose update area is not empty.
  if (InRange(WM_PAINT, filterMin, filterMax)) {
    // Windows in handle order: parents, made first, paint before their children.
    for (const auto& [handle, window] : windows_) {
      if (IsRectEmpty(&window->update) || !MatchesFilter(handle, filter)) continue;
      // Only when the paint is taken do the windows lying above get their overlapping parts
      // invalidated.
      if (remove) RepaintAbove(*window);
      MSG paint{};
      paint.hwnd = handle;
      paint.message = WM_PAINT;
      paint.time = static_cast<DWORD>(backend_.Clock().Now().count());
      return paint;
    }
  }
  if (InRange(WM_TIMER, filterMin, filterMax)) {
    if (auto due = timers_->TakeDue(backend_.Clock().Now(), filter, &MatchesFilter, remove)) return due;
  }
  // The idle hook runs only on a poll that finds nothing ready.
  if (idleHook_) idleHook_();
  return std::nullopt;
}

// The update area is moved into screen coordinates and clipped against each later visible
// top-level window, then moved into that window's coordinates. Example: update {0,0,50,50} of a
// window at (10,30) becomes {10,30,60,80}, and a window above at (40,60) gets {0,0,20,20}
// invalidated.
void DeviceCore::RepaintAbove(const Window& window) {
  // Top-level windows lie in the order they were made, the newest on top; what paints below
  // them on the shared screen must be painted over again by them.
  const Window* root = &window;
  while (root->parent != nullptr && (root->style & WS_CHILD)) {
    const Window* parent = Find(root->parent);
    if (parent == nullptr) break;
    root = parent;
  }
  RECT area = window.update;
  OffsetRect(&area, window.rect.left, window.rect.top);
  // upper_bound of the root's handle yields only windows made after it.
  for (auto it = windows_.upper_bound(root->handle); it != windows_.end(); ++it) {
    const Window& above = *it->second;
    if ((above.style & WS_CHILD) || !(above.style & WS_VISIBLE)) continue;
    RECT overlap;
    if (!IntersectRect(&overlap, &area, &above.rect)) continue;
    OffsetRect(&overlap, -above.rect.left, -above.rect.top);
    RedrawWindow(above.handle, &overlap, nullptr, RDW_INVALIDATE | RDW_ERASE);
  }
}

// Returns false only for WM_QUIT. The backend's OnIdle may post work, so the queue is checked
// again before waiting.
bool DeviceCore::Get(MSG* msg, HWND filter, UINT filterMin, UINT filterMax) {
  for (;;) {
    backend_.PumpInput();
    if (auto ready = TakeReady(filter, filterMin, filterMax, true)) {
      *msg = *ready;
      return msg->message != WM_QUIT;
    }
    backend_.OnIdle();
    if (auto ready = TakeReady(filter, filterMin, filterMax, true)) {
      *msg = *ready;
      return msg->message != WM_QUIT;
    }
    std::optional<Duration> wait;
    // With no timer, or with a virtual clock whose deadline is still ahead, wait stays empty and
    // the wait for input has no time limit.
    if (auto due = timers_->NextDue()) wait = backend_.Clock().RealWaitUntil(*due);
    backend_.WaitForInput(wait);
  }
}

// Makes a single pass and removes nothing: it returns at once if anything is ready, otherwise it
// waits once.
void DeviceCore::WaitForMessage() {
  backend_.PumpInput();
  if (TakeReady(nullptr, 0, 0, false)) return;
  std::optional<Duration> wait;
  if (auto due = timers_->NextDue()) wait = backend_.Clock().RealWaitUntil(*due);
  backend_.WaitForInput(wait);
}

UINT_PTR DeviceCore::SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  // A null hwnd sets a timer that belongs to no window; an unknown window gets 0.
  if (hwnd != nullptr && Find(hwnd) == nullptr) return 0;
  UINT_PTR result = timers_->Set(hwnd, id, elapseMs, proc, backend_.Clock().Now());
  // Wake follows Set so that a loop already waiting, with a timeout taken from the earlier
  // NextDue, gets a chance to recompute it.
  backend_.Wake();
  return result;
}

bool DeviceCore::KillTimer(HWND hwnd, UINT_PTR id) { return timers_->Kill(hwnd, id); }

std::optional<DeviceCore::Duration> DeviceCore::NextTimerDue() const { return timers_->NextDue(); }

void DeviceCore::PostQuit(int exitCode) { queue_->PostQuit(exitCode); }

void DeviceCore::RunSentCalls() { queue_->RunSentCalls(); }

LRESULT DeviceCore::PaintByDefault(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Without a default painter every message is answered with 0.
  return defaultPaint_ != nullptr ? defaultPaint_(hwnd, message, wParam, lParam) : 0;
}

int DeviceCore::RunMessageBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type) {
  return messageBoxRunner_ != nullptr ? messageBoxRunner_(owner, text, caption, type) : 0;
}

// Tokens only increase, so removing one filter never removes another.
int DeviceCore::AddKeyFilter(KeyFilter filter) {
  keyFilters_.emplace_back(nextKeyFilter_, std::move(filter));
  return nextKeyFilter_++;
}

void DeviceCore::RemoveKeyFilter(int token) {
  std::erase_if(keyFilters_, [token](const auto& entry) { return entry.first == token; });
}

HWND DeviceCore::KeyTarget() const { return focus_ != nullptr ? focus_ : active_; }

void DeviceCore::DeliverKey(UINT vk) {
  // A filter may remove itself or add another while it runs; ask a copy of the list.
  const auto filters = keyFilters_;
  // The newest filter is asked first, and the first one that returns true consumes the key.
  for (auto it = filters.rbegin(); it != filters.rend(); ++it) {
    if (it->second(vk)) return;
  }
  HWND target = KeyTarget();
  if (target == nullptr) return;
  Post(target, WM_KEYDOWN, vk, 1);
  // The keydown lParam carries a repeat count of 1; the keyup also sets the previous-state and
  // transition bits.
  Post(target, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
}

namespace {

// Right and bottom edges are excluded: {0,0,10,10} contains x = 9 but not x = 10.
bool Contains(const RECT& rect, int x, int y) {
  return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

}  // namespace

// The hit is the newest visible top-level window containing the point, then at each level the
// last-made visible child containing it. This works because child rects are stored in screen
// coordinates.
void DeviceCore::DeliverClick(int x, int y) {
  HWND hit = nullptr;
  const std::vector<HWND> tops = TopLevelWindows();
  for (auto it = tops.rbegin(); it != tops.rend() && hit == nullptr; ++it) {
    const Window* window = Find(*it);
    if (window != nullptr && (window->style & WS_VISIBLE) && Contains(window->rect, x, y)) hit = *it;
  }
  // Down to the deepest visible child under the point.
  for (bool deeper = hit != nullptr; deeper;) {
    deeper = false;
    const Window* window = Find(hit);
    for (auto child = window->children.rbegin(); child != window->children.rend(); ++child) {
      const Window* candidate = Find(*child);
      if (candidate != nullptr && (candidate->style & WS_VISIBLE) && Contains(candidate->rect, x, y)) {
        hit = *child;
        deeper = true;
        break;
      }
    }
  }
  const Window* target = Find(hit);
  if (target == nullptr) return;
  // The point is sent relative to the hit window; it is inside that window's rect, so neither
  // offset is negative.
  const LPARAM point = MAKELPARAM(static_cast<WORD>(x - target->rect.left), static_cast<WORD>(y - target->rect.top));
  Post(hit, WM_LBUTTONDOWN, 1, point);
  Post(hit, WM_LBUTTONUP, 0, point);
}

void DeviceCore::DeliverDroppedFile(std::u16string path) {
  const std::vector<HWND> tops = TopLevelWindows();
  if (tops.empty()) return;
  // The drop id comes from NewHandle, so it never equals a window handle or an earlier drop.
  const auto drop = reinterpret_cast<std::uintptr_t>(NewHandle());
  drops_.emplace(drop, std::move(path));
  // The path goes to the oldest top-level window and stays stored until ForgetDroppedFile; it is
  // dropped at once if the post fails.
  if (!Post(tops.front(), WM_DROPFILES, drop, 0)) drops_.erase(drop);
}

// The returned pointer is valid until that entry is erased.
const std::u16string* DeviceCore::DroppedFile(std::uintptr_t drop) const {
  const auto it = drops_.find(drop);
  return it != drops_.end() ? &it->second : nullptr;
}

void DeviceCore::ForgetDroppedFile(std::uintptr_t drop) { drops_.erase(drop); }

void DeviceCore::DeliverClose() {
  const std::vector<HWND> tops = TopLevelWindows();
  // WM_CLOSE goes only to the oldest top-level window.
  if (!tops.empty()) Post(tops.front(), WM_CLOSE, 0, 0);
}

void DeviceCore::DeliverChar(WCHAR c) {
  // A character arriving when no window has focus or activation is dropped.
  if (HWND target = KeyTarget()) Post(target, WM_CHAR, c, 1);
}
