// Windows, the message queue of the user-interface thread, and timers on the device clock.
//
// Conventions, as on the device: messages posted from any thread reach the user-interface thread
// in the order they were posted; SendMessageW calls the window procedure at once (from another
// thread it waits until the user-interface thread has handled it); GetMessageW returns posted
// messages first, then WM_QUIT once the queue is empty after PostQuitMessage, then WM_TIMER for
// timers that are due. A timer has at most one WM_TIMER waiting, as on the device.
#pragma once

#include "platform/messages.h"

struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
};

inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

struct CREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};

WORD RegisterClassW(const WNDCLASSW* wc);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
HWND GetParent(HWND hwnd);
// A top-level window of this device; else, for a class without a title, a handle that stands for
// the window of that class published by another start of the program (PeerInstance.h), which
// takes WM_COPYDATA and SetForegroundWindow only.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL GetMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove);
// Waits until a message is ready (a timer falling due counts), without taking it. Unlike
// GetMessageW it lets no idle work of the device run: a headless script takes no step meanwhile.
BOOL WaitMessage();
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);
void PostQuitMessage(int exitCode);

// The window manager. Windows have no frame: the client area is the whole window. Top-level
// windows lie in the order they were made, the newest on top; a child's siblings in the order they
// were made, the first on top (GetWindow walks them in that order). Focus is the window that
// receives keys and typed characters; the foreground window is the active top-level window.
using LONG_PTR = std::intptr_t;

inline constexpr WORD WA_INACTIVE = 0;
inline constexpr WORD WA_ACTIVE = 1;

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_SHOWNA = 8;

inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline const HWND HWND_TOP = nullptr;

inline constexpr int GWL_WNDPROC = -4;
inline constexpr int GWL_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWL_USERDATA = -21;
// Of dialogs (dialog.h): the result of a handled message, the procedure, and the program's own.
inline constexpr int DWL_MSGRESULT = 0;
inline constexpr int DWL_DLGPROC = 4;
inline constexpr int DWL_USER = 8;

inline constexpr UINT GW_HWNDFIRST = 0;
inline constexpr UINT GW_HWNDLAST = 1;
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_OWNER = 4;
inline constexpr UINT GW_CHILD = 5;

// Showing sets or clears WS_VISIBLE; a shown window is invalidated with erasing, a hidden one
// uncovers what lies beneath. Returns whether the window was visible before.
BOOL ShowWindow(HWND hwnd, int command);
// WS_VISIBLE on the window and all its ancestors.
BOOL IsWindowVisible(HWND hwnd);
// Sends WM_ENABLE on a change and repaints; returns whether the window was disabled before.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
// `insertAfter` is ignored (no z-order changes); x and y are in the parent's client coordinates
// for a child.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// GWL_STYLE, GWL_EXSTYLE, GWL_ID, GWL_USERDATA, GWL_WNDPROC and, on dialogs, the DWL_ values.
LONG GetWindowLongW(HWND hwnd, int index);
LONG SetWindowLongW(HWND hwnd, int index, LONG value);
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);
int GetDlgCtrlID(HWND hwnd);
HWND GetWindow(HWND hwnd, UINT command);
int GetClassNameW(HWND hwnd, LPWSTR name, int maxCount);
// Through WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH, which DefWindowProcW answers from the
// window's text; GetWindowTextW copies at most maxCount - 1 characters and a terminator.
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
int GetWindowTextW(HWND hwnd, LPWSTR text, int maxCount);
int GetWindowTextLengthW(HWND hwnd);
BOOL ScreenToClient(HWND hwnd, POINT* point);
BOOL ClientToScreen(HWND hwnd, POINT* point);

// Sends WM_KILLFOCUS to the window losing the focus and WM_SETFOCUS to the one gaining it; returns
// the window that had it. Focusing a window makes its top-level window the foreground window.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
// Makes the top-level window of `hwnd` the active one (WM_ACTIVATE to both, and a repaint) and
// gives it the focus unless one of its children has it. The lowest bit of the handle, which asks
// for the owned windows as well, is ignored. For the window of another process (FindWindowW) it
// asks that process to raise the device's window on the desktop.
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
HWND GetActiveWindow();

// Update rectangles: what a window has to paint (gdi.h tells how painting goes).

// RedrawWindow flags.
inline constexpr UINT RDW_INVALIDATE = 0x0001;
inline constexpr UINT RDW_INTERNALPAINT = 0x0002;
inline constexpr UINT RDW_ERASE = 0x0004;
inline constexpr UINT RDW_VALIDATE = 0x0008;
inline constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
inline constexpr UINT RDW_NOERASE = 0x0020;
inline constexpr UINT RDW_NOCHILDREN = 0x0040;
inline constexpr UINT RDW_ALLCHILDREN = 0x0080;
inline constexpr UINT RDW_UPDATENOW = 0x0100;
inline constexpr UINT RDW_ERASENOW = 0x0200;
inline constexpr UINT RDW_FRAME = 0x0400;
inline constexpr UINT RDW_NOFRAME = 0x0800;

// A null rectangle is the whole window.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
// Validates the update rectangle when `rect` is null or covers it; the update area is kept as one
// rectangle, so a smaller rectangle leaves it as it is.
BOOL ValidateRect(HWND hwnd, const RECT* rect);
// Sends WM_PAINT at once when the window has something to paint.
BOOL UpdateWindow(HWND hwnd);
// RDW_INVALIDATE (with RDW_ERASE), RDW_VALIDATE, RDW_UPDATENOW or RDW_ERASENOW (paint now, the
// children too with RDW_ALLCHILDREN), RDW_NOCHILDREN (leave the children alone). `region` is
// not supported and must be null.
BOOL RedrawWindow(HWND hwnd, const RECT* rect, void* region, UINT flags);

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Milliseconds on the device clock: real time in a window, virtual time on the headless device.
DWORD GetTickCount();
