/*
 * Forwards cursor and beep calls to the current device's shell; only the arrow and wait system
 * cursors can be loaded, and only without a module.
 */
#include "platform/cursor.h"
#include "ShellState.h"
#include "platform/device.h"

HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name) {
  // A module, or any other name, yields null.
  if (module != nullptr || (name != IDC_ARROW && name != IDC_WAIT)) return nullptr;
  // The system cursors' handles are their ids.
  return reinterpret_cast<HCURSOR>(const_cast<WCHAR*>(name));
}

HCURSOR SetCursor(HCURSOR cursor) { return Device::Current().Shell().SetCursor(cursor); }

HCURSOR GetCursor() { return Device::Current().Shell().Cursor(); }

BOOL MessageBeep(UINT type) {
  Device::Current().Shell().Beep(type);
  return TRUE;
}
