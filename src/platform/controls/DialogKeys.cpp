// Keys that a focused control leaves to its dialog: up-downs bound to the control, moving the
// focus (which selects an edit's text), and the action key.
#include "ControlBase.h"
#include "DialogState.h"
#include "platform/system.h"

namespace {

DeviceCore& Core() { return Device::Current().Core(); }

// An up-down sibling bound to `control` that takes the key (its WM_KEYDOWN answers non-zero).
bool GiveToUpDown(HWND control, UINT vk) {
  Window* window = Core().Find(control);
  Window* parent = window == nullptr ? nullptr : Core().Find(window->parent);
  if (parent == nullptr) return false;
  const std::vector<HWND> siblings = parent->children;
  for (HWND sibling : siblings) {
    if (sibling == control || !HasClass(sibling, ClassUpDown)) continue;
    if (reinterpret_cast<HWND>(Core().Send(sibling, UDM_GETBUDDY, 0, 0)) != control) continue;
    if (Core().Send(sibling, WM_KEYDOWN, vk, 1) != 0) return true;
  }
  return false;
}

}  // namespace

void GiveDialogFocus(HWND control) {
  SetFocus(control);
  if (GetFocus() == control && (Core().Send(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0) {
    Core().Send(control, EM_SETSEL, 0, -1);
  }
}

bool PassKeyToDialog(HWND from, UINT vk) {
  HWND dialog = DialogOf(from);
  if (dialog == nullptr) {
    Window* window = Core().Find(from);
    if (window == nullptr || !(window->style & WS_CHILD) || window->parent == nullptr) return false;
    return Core().Send(window->parent, WM_KEYDOWN, vk, 1) != 0;
  }
  if (from != dialog && GiveToUpDown(from, vk)) return true;
  switch (vk) {
    case VK_UP:
    case VK_DOWN: {
      HWND next = GetNextDlgTabItem(dialog, from == dialog ? nullptr : from, vk == VK_UP ? TRUE : FALSE);
      if (next != nullptr && next != from) GiveDialogFocus(next);
      return next != nullptr;
    }
    case VK_RETURN:
      Core().Send(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
      return true;
    default:
      return false;
  }
}
