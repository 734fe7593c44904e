/*
 * Runs a nested GetMessageW loop until the dialog's end condition holds or the dialog is gone.
 */
#include "ModalLoop.h"

#include "platform/window.h"

int RunModalLoop(HWND dialog, const std::function<bool()>& ended) {
  MSG msg;
  for (;;) {
    if (ended()) return TRUE;
    if (!IsWindow(dialog)) return FALSE;
    if (!GetMessageW(&msg, nullptr, 0, 0)) {
      // Reposting lets the outer loop end too.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return FALSE;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}
