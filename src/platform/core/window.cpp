// The window and message calls of the device, forwarded to the device core.
#include "platform/window.h"

#include <algorithm>

#include "WindowRecords.h"
#include "platform/DeviceCore.h"
#include "platform/device.h"

namespace {
// Each call looks up the current device again, so these helpers follow whichever device is live.
DeviceCore& Core() { return Device::Current().Core(); }
PeerWindows& Peers() { return Device::Current().Peers(); }
}  // namespace

// The class is published to the peers only when the core returned a nonzero atom.
WORD RegisterClassW(const WNDCLASSW* wc) {
  const WORD atom = wc == nullptr ? 0 : Core().RegisterClass(*wc);
  if (atom != 0) Peers().AddProgramClass(wc->lpszClassName);
  return atom;
}

// The peers forget the class only after the core has unregistered it.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  if (className == nullptr || !Core().UnregisterClass(className)) return FALSE;
  Peers().RemoveProgramClass(className);
  return TRUE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  // The arguments are gathered into a CREATESTRUCTW, the form the core creates windows from.
  CREATESTRUCTW cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.cy = height;
  cs.cx = width;
  cs.y = y;
  cs.x = x;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  HWND hwnd = Core().CreateWindow(cs);
  // A top-level window of the program's own class is what another start of the program looks for.
  if (hwnd != nullptr && parent == nullptr && !(style & WS_CHILD)) Peers().OnTopLevelCreated(hwnd, className);
  return hwnd;
}

// The peers hear of the destruction only when the core succeeded.
BOOL DestroyWindow(HWND hwnd) {
  if (!Core().DestroyWindow(hwnd)) return FALSE;
  Peers().OnWindowDestroyed(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Core().IsLive(hwnd) ? TRUE : FALSE; }

// The client area is the window rect moved to the origin: a window at {10, 20, 110, 70} gives {0,
// 0, 100, 50}.
BOOL GetClientRect(HWND hwnd, RECT* rect) {
  Window* window = Core().Find(hwnd);
  if (window == nullptr || rect == nullptr) return FALSE;
  *rect = RECT{0, 0, window->rect.right - window->rect.left, window->rect.bottom - window->rect.top};
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  Window* window = Core().Find(hwnd);
  if (window == nullptr || rect == nullptr) return FALSE;
  *rect = window->rect;
  return TRUE;
}

// The repaint flag is ignored; the window keeps its z-order and activation.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(hwnd, HWND_TOP, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND GetParent(HWND hwnd) {
  Window* window = Core().Find(hwnd);
  return window == nullptr ? nullptr : window->parent;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  std::u16string cls = className ? className : u"";
  std::u16string title = windowName ? windowName : u"";
  // A null argument is passed on as a null pointer, not as the empty string built for it. The
  // remote lookup is tried only for a class name alone; with a title, or without a class, the
  // local answer stands.
  HWND local = Core().FindTopLevel(className ? &cls : nullptr, windowName ? &title : nullptr);
  // No window here: the program may run already in another process.
  if (local == nullptr && className != nullptr && windowName == nullptr) return Peers().FindRemote(cls);
  return local;
}

// Only these messages have default handling; every other message answers 0. WM_CLOSE destroys the
// window, so a procedure that leaves WM_CLOSE here gets its window closed.
LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_PAINT:
    case WM_ERASEBKGND:
      return Core().PaintByDefault(hwnd, message, wParam, lParam);
    case WM_SETTEXT: {
      Window* window = Core().Find(hwnd);
      if (window == nullptr) return FALSE;
      auto text = reinterpret_cast<LPCWSTR>(lParam);
      window->text = text != nullptr ? text : u"";
      return TRUE;
    }
    case WM_GETTEXT: {
      Window* window = Core().Find(hwnd);
      auto out = reinterpret_cast<LPWSTR>(lParam);
      if (window == nullptr || out == nullptr || wParam == 0) return 0;
      // wParam counts characters with the terminator: text "Hello" with wParam 4 copies "Hel",
      // ends it with a terminator and returns 3; with wParam 0 nothing is written.
      const std::size_t count = std::min<std::size_t>(window->text.size(), wParam - 1);
      window->text.copy(out, count);
      out[count] = u'\0';
      return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH: {
      Window* window = Core().Find(hwnd);
      return window == nullptr ? 0 : static_cast<LRESULT>(window->text.size());
    }
    default:
      return 0;
  }
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return Core().Post(hwnd, message, wParam, lParam) ? TRUE : FALSE;
}

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A window of another process takes WM_COPYDATA only.
  if (Peers().IsRemote(hwnd)) {
    // Any other message to a remote window answers 0 without reaching it.
    return message == WM_COPYDATA ? Peers().SendCopyData(hwnd, reinterpret_cast<const COPYDATASTRUCT*>(lParam)) : 0;
  }
  return Core().Send(hwnd, message, wParam, lParam);
}

BOOL GetMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  return Core().Get(msg, hwnd, filterMin, filterMax) ? TRUE : FALSE;
}

BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove) {
  // Native input is turned into posted messages first, so a peek sees input that arrived since the
  // last call.
  Device::Current().Backend().PumpInput();
  // The PM_REMOVE bit decides whether the message leaves the queue; msg is written only when one
  // is ready.
  auto ready = Core().TakeReady(hwnd, filterMin, filterMax, (remove & PM_REMOVE) != 0);
  if (!ready) return FALSE;
  *msg = *ready;
  return TRUE;
}

BOOL WaitMessage() {
  Core().WaitForMessage();
  return TRUE;
}

BOOL TranslateMessage(const MSG*) {
  // Keys reach the windows as WM_KEYDOWN; typed characters are posted as WM_CHAR by the backend.
  return FALSE;
}

// A null message dispatches nothing and answers 0.
LRESULT DispatchMessageW(const MSG* msg) { return msg == nullptr ? 0 : Core().Dispatch(*msg); }

void PostQuitMessage(int exitCode) { Core().PostQuit(exitCode); }

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  return Core().SetTimer(hwnd, id, elapseMs, proc);
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) { return Core().KillTimer(hwnd, id) ? TRUE : FALSE; }

// The millisecond count of the device clock is cut to 32 bits, so it wraps after 2^32 ms, about
// 49.7 days.
DWORD GetTickCount() { return static_cast<DWORD>(Device::Current().Clock().Now().count()); }
