// The device core: window classes and windows, the message queue and timers of the
// user-interface thread. Only the user-interface thread touches windows and timers; posting and
// the handle check behind it are safe from any thread. The core reaches the rooms above it only
// through the hooks below (idle, key filters, default painting, message boxes) and
// Device::Peers(); the records of the windows (WindowRecords.h) are for the device layer alone.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/device.h"
#include "platform/window.h"

class MessageQueue;
class TimerTable;
struct Window;
struct WindowClass;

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
  // Whether Control and Shift are held, as the backend last saw them; accelerators look at them.
  void SetModifiers(bool ctrlDown, bool shiftDown = false) {
    ctrlDown_ = ctrlDown;
    shiftDown_ = shiftDown;
  }
  bool CtrlDown() const { return ctrlDown_; }
  bool ShiftDown() const { return shiftDown_; }
  // A file dropped on the device's window: WM_DROPFILES posted to the oldest top-level window,
  // with a token (the HDROP of DesktopInput.h) that names the path until it is forgotten.
  void DeliverDroppedFile(std::u16string path);
  const std::u16string* DroppedFile(std::uintptr_t drop) const;
  void ForgetDroppedFile(std::uintptr_t drop);
  // Runs each time the queue is found empty: the device redraws what it draws itself there.
  void SetIdleHook(std::function<void()> hook) { idleHook_ = std::move(hook); }
  // DefWindowProcW's WM_PAINT and WM_ERASEBKGND, which need device contexts: the drawing room's.
  // Without one they do nothing and answer 0.
  void SetDefaultPaint(WNDPROC paint) { defaultPaint_ = paint; }
  LRESULT PaintByDefault(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // Draws a message box and runs it until it is answered: the shell's. Without one a box answers 0.
  using MessageBoxRunner = int (*)(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type);
  void SetMessageBoxRunner(MessageBoxRunner runner) { messageBoxRunner_ = runner; }
  int RunMessageBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type);

  // Messages.
  bool Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // Any thread: runs `call` on the user-interface thread when it next looks at its queue, without
  // waiting for it (modal loops run it too, as they deliver posted messages).
  void PostCall(std::function<void()> call);
  LRESULT Dispatch(const MSG& msg);
  // Takes the next ready message without waiting: calls from other threads first, then posted
  // messages, then WM_QUIT, then WM_PAINT for a window with something to paint, then due timers.
  std::optional<MSG> TakeReady(HWND filter, UINT filterMin, UINT filterMax, bool remove);
  // Waits until a message is ready; false when the message is WM_QUIT.
  bool Get(MSG* msg, HWND filter, UINT filterMin, UINT filterMax);
  // Waits until a message is ready, leaving it in the queue; the backend's idle work does not run.
  void WaitForMessage();
  void PostQuit(int exitCode);
  // Runs the calls that other threads made with SendMessageW and are waiting on, and posted calls.
  void RunSentCalls();

  // Timers.
  UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
  bool KillTimer(HWND hwnd, UINT_PTR id);
  std::optional<Duration> NextTimerDue() const;

 private:
  HWND KeyTarget() const;
  void RepaintAbove(const Window& window);
  void Unlink(HWND hwnd);

  DeviceBackend& backend_;
  std::thread::id uiThread_;
  std::unique_ptr<MessageQueue> queue_;
  std::unique_ptr<TimerTable> timers_;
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
  bool shiftDown_ = false;
  std::map<std::uintptr_t, std::u16string> drops_;
  std::function<void()> idleHook_;
  WNDPROC defaultPaint_ = nullptr;
  MessageBoxRunner messageBoxRunner_ = nullptr;
};
