// TrackPopupMenuEx: the shown menu run as a modal loop on the one queue.
#include "ModalLoop.h"
#include "ShellState.h"
#include "platform/device.h"
#include "platform/menu.h"
#include "platform/window.h"

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS*) {
  PopupMenu& popup = Device::Current().Shell().Popup();
  bool closed = false;
  UINT command = 0;
  // Without TPM_RETURNCMD, the choice is posted to the owner as WM_COMMAND and the call returns
  // TRUE or FALSE. With it, the command itself is returned, and 0 means nothing was chosen.
  const bool post = !(flags & TPM_RETURNCMD);
  const PopupMenu::Placement placement{POINT{x, y}, (flags & TPM_RIGHTALIGN) != 0, (flags & TPM_BOTTOMALIGN) != 0};
  const bool opened = popup.Open(menu, owner, placement, [&](UINT chosen) {
    closed = true;
    command = chosen;
    if (post && chosen != 0) PostMessageW(owner, WM_COMMAND, chosen, 0);
  });
  if (!opened) return FALSE;
  const PopupMenu::Level* first = popup.IsOpen() ? &popup.Levels().front() : nullptr;
  // The modal loop runs on the first level's window until the chosen callback sets `closed`. If
  // the loop fails, the menu is closed and the call reports that nothing was chosen.
  if (first == nullptr || !RunModalLoop(first->window, [&] { return closed; })) {
    if (popup.IsOpen()) popup.Close();
    return post ? FALSE : 0;
  }
  return post ? (command != 0 ? TRUE : FALSE) : static_cast<BOOL>(command);
}
