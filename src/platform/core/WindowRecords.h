// What the device core keeps of each window class and window. The rooms above the core read and
// change these records through DeviceCore::Find; nothing outside the device layer sees them.
#pragma once

#include <memory>
#include <string>
#include <vector>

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
  // The window's long values beyond the GWL_ ones (a dialog's DWL_ values): GetWindowLongPtrW and
  // SetWindowLongPtrW answer 0 for an index the class does not keep.
  virtual LONG_PTR GetLong(int) const { return 0; }
  virtual LONG_PTR SetLong(int, LONG_PTR) { return 0; }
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
  RECT update{};             // what is to be painted, in client coordinates; empty when nothing is
  bool updateErase = false;  // the update asks for WM_ERASEBKGND first
  LONG_PTR userData = 0;     // GWL_USERDATA
  std::unique_ptr<WindowExtra> extra;
};
