// The device core: window classes and windows, the message queue and timers of the
// user-interface thread. Only the user-interface thread touches windows and timers; posting and
// the handle check behind it are safe from any thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/MessageQueue.h"
#include "platform/TimerTable.h"
#include "platform/window.h"

struct WindowClass {
  std::u16string name;
  WNDPROC proc;
  HINSTANCE instance;
  HBRUSH background;
  UINT style;
};

// What a window class keeps beside the window (a control's items, a dialog's procedure); owned by
// the window and destroyed with it.
struct WindowExtra {
  virtual ~WindowExtra() = default;
};

struct Window {
  HWND handle;
  const WindowClass* windowClass;
  WNDPROC proc;
  HWND parent;
  DWORD style;
  DWORD exStyle;
  RECT rect;  // in screen coordinates
  std::u16string text;
  UINT_PTR id;  // a child's control id, from the menu parameter
  std::vector<HWND> children;
  RECT update{};  // what is to be painted, in client coordinates; empty when nothing is
  bool updateErase = false;  // the update asks for WM_ERASEBKGND first
  LONG_PTR userData = 0;     // GWL_USERDATA
  std::unique_ptr<WindowExtra> extra;
};

class DeviceCore {
 public:
  using Duration = DeviceClock::Duration;

  explicit DeviceCore(DeviceBackend& backend);
  ~DeviceCore();

  bool IsUiThread() const { return std::this_thread::get_id() == uiThread_; }

  // Classes and windows.
  WORD RegisterClass(const WNDCLASSW& wc);
  bool UnregisterClass(std::u16string_view name);
  HWND CreateWindow(const CREATESTRUCTW& cs);
  bool DestroyWindow(HWND hwnd);
  Window* Find(HWND hwnd);
  bool IsLive(HWND hwnd) const;  // any thread
  HWND FindTopLevel(const std::u16string* className, const std::u16string* title);
  // A handle from the counter of window handles; also names windows of other processes.
  HWND NewHandle();
  bool IsSelfOrDescendant(HWND hwnd, HWND ancestor);
  // Top-level windows from the bottom up.
  std::vector<HWND> TopLevelWindows() const;
  // The screen less the title strip and the soft-key bar.
  RECT VisibleDesktop() const;

  // Focus and activation: the window that receives keys, and the active top-level window. The
  // setters only record; focus.cpp sends the messages that go with a change.
  HWND FocusWindow() const { return focus_; }
  void SetFocusWindow(HWND hwnd) { focus_ = hwnd; }
  HWND ActiveWindow() const { return active_; }
  void SetActiveWindow(HWND hwnd) { active_ = hwnd; }

  // Input. A key filter sees each delivered key before any window; it returns true when it has
  // consumed the key. Filters are asked newest first.
  using KeyFilter = std::function<bool(UINT vk)>;
  int AddKeyFilter(KeyFilter filter);  // returns a token for RemoveKeyFilter
  void RemoveKeyFilter(int token);
  // Posts WM_KEYDOWN and WM_KEYUP to the focus window, or the active window when nothing has the
  // focus, unless a filter consumes the key.
  void DeliverKey(UINT vk);
  // Posts WM_CHAR to the focus window, or the active window when nothing has the focus.
  void DeliverChar(WCHAR c);
  // A click at a screen point: WM_LBUTTONDOWN and WM_LBUTTONUP, in client coordinates, to the
  // deepest visible window under it, newest top-level windows first.
  void DeliverClick(int x, int y);
  // The desktop closed the device's window: WM_CLOSE to the oldest top-level window, the
  // application's main window.
  void DeliverClose();
  // Whether Control is held, as the backend last saw it; accelerators look at it.
  void SetModifiers(bool ctrlDown) { ctrlDown_ = ctrlDown; }
  bool CtrlDown() const { return ctrlDown_; }
  // Runs each time the queue is found empty: the device redraws what it draws itself there.
  void SetIdleHook(std::function<void()> hook) { idleHook_ = std::move(hook); }

  // Messages.
  bool Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Dispatch(const MSG& msg);
  // Takes the next ready message without waiting: calls from other threads first, then posted
  // messages, then WM_QUIT, then WM_PAINT for a window with something to paint, then due timers.
  std::optional<MSG> TakeReady(HWND filter, UINT filterMin, UINT filterMax, bool remove);
  // Waits until a message is ready; false when the message is WM_QUIT.
  bool Get(MSG* msg, HWND filter, UINT filterMin, UINT filterMax);
  void PostQuit(int exitCode) { queue_.PostQuit(exitCode); }
  // Runs the calls that other threads made with SendMessageW and are waiting on.
  void RunSentCalls() { queue_.RunSentCalls(); }

  // Timers.
  UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
  bool KillTimer(HWND hwnd, UINT_PTR id);
  std::optional<Duration> NextTimerDue() const { return timers_.NextDue(); }

 private:
  HWND KeyTarget() const;
  void RepaintAbove(const Window& window);
  void Unlink(HWND hwnd);

  DeviceBackend& backend_;
  std::thread::id uiThread_;
  MessageQueue queue_;
  TimerTable timers_;
  std::vector<std::unique_ptr<WindowClass>> classes_;
  std::map<HWND, std::unique_ptr<Window>> windows_;
  mutable std::mutex liveMutex_;
  std::set<HWND> live_;
  std::uintptr_t nextHandle_ = 0x10000;
  HWND focus_ = nullptr;
  HWND active_ = nullptr;
  std::vector<std::pair<int, KeyFilter>> keyFilters_;
  int nextKeyFilter_ = 1;
  bool ctrlDown_ = false;
  std::function<void()> idleHook_;
};
