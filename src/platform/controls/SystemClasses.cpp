/*
 * Registers the dialog class and each control class with a device core, pairing each class name
 * with its window procedure. The dialog and choice-list classes get the window background brush;
 * the controls get none and fill their own background when they paint.
 */
#include "SystemClasses.h"

#include "ControlProcs.h"
#include "DialogState.h"
#include "platform/DeviceCore.h"
#include "platform/colors.h"

void RegisterSystemClasses(DeviceCore& core) {
  struct Entry {
    const char16_t* name;
    WNDPROC proc;
    HBRUSH background;
  };
  // A system colour index plus one, cast to a brush, is the Win32 way to name that colour's brush.
  const HBRUSH window = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
  const Entry entries[] = {
      {DialogClassName.data(), &DialogWindowProc, window},   {ClassStatic.data(), &StaticControlProc, nullptr},
      {ClassEdit.data(), &EditControlProc, nullptr},         {ClassButton.data(), &CheckBoxControlProc, nullptr},
      {ClassListBox.data(), &ListBoxControlProc, nullptr},   {ClassUpDown.data(), &UpDownControlProc, nullptr},
      {ClassListView.data(), &ListViewControlProc, nullptr}, {ChoiceListClassName, &ChoiceListProc, window},
  };
  for (const Entry& entry : entries) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = entry.proc;
    wc.hbrBackground = entry.background;
    wc.lpszClassName = entry.name;
    core.RegisterClass(wc);
  }
}
