/*
 * Registers the three shell window classes with the core; each sets only its window procedure and
 * class name.
 */
#include "ShellWindows.h"

#include "platform/DeviceCore.h"

void RegisterShellWindowClasses(DeviceCore& core) {
  const struct {
    const char16_t* name;
    WNDPROC proc;
  } classes[] = {
      {kSoftKeyBarClass, &SoftKeyBarProc}, {kPopupMenuClass, &PopupMenuProc}, {kMessageBoxClass, &MessageBoxProc}};
  for (const auto& c : classes) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = c.proc;
    wc.lpszClassName = c.name;
    core.RegisterClass(wc);
  }
}
