// Opening a PDF document off the user-interface thread: the engine reads the file on a thread of
// its own while the view shows "Opening..." and Back gives the open up. Also the guard that keeps
// a path handed over by another start from opening inside an open under way.
#include <memory>
#include <string>
#include <vector>

#include "app/FolianApp.h"
#include "app/MainWindow.h"
#include "document/PdfOpening.h"
#include "platform/messages.h"
#include "platform/window.h"

namespace {

std::string Narrow(const CMyString& text) { return text.Text() != nullptr ? std::string(text.Text()) : std::string(); }

// What the reader asks for while the engine reads: kept, and posted again once the open ends.
bool IsRequest(UINT message) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_COMMAND:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_HOTKEY:
    case WM_CLOSE:
      return true;
    default:
      return message >= WM_APP;
  }
}

}  // namespace

CFolianApp::OpeningScope::OpeningScope(CFolianApp& app) : app_(app) { ++app_.OpenDepth; }

CFolianApp::OpeningScope::~OpeningScope() {
  if (--app_.OpenDepth == 0 && app_.HandedOver) PostMessageW(app_.MainWindow, WM_OPEN_HANDED_OVER, 0, 0);
}

bool CFolianApp::OpenPdfOffThread(const CMyString& path, const CMyString& ownerPassword, const CMyString& userPassword,
                                  PdfOpened& opened) {
  auto opening = std::make_shared<PdfOpening>(Narrow(path), Narrow(ownerPassword), Narrow(userPassword), MainWindow,
                                              WM_PDF_OPENED, BeforeEngineOpen);
  const bool busy = BeginBusy() == 1;
  Opening = true;
  InvalidateRect(MainWindow, nullptr, TRUE);
  std::vector<MSG> kept;
  bool givenUp = false;
  MSG message{};
  // Peeked, not got: the device's idle work (a headless script's next key) waits for the open as
  // it did for one on this thread.
  while (!opening->Done() && !givenUp) {
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      WaitMessage();
    } else if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      givenUp = true;
    } else if (message.message == WM_KEYDOWN && message.wParam == VK_TBACK) {
      givenUp = true;
    } else if (IsRequest(message.message)) {
      kept.push_back(message);
      // Closing the window needs no document: the open is given up and the close follows.
      givenUp = message.message == WM_CLOSE;
    } else {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  Opening = false;
  InvalidateRect(MainWindow, nullptr, TRUE);
  if (busy) EndBusy();
  for (const MSG& request : kept) PostMessageW(request.hwnd, request.message, request.wParam, request.lParam);
  if (givenUp) {
    AbandonedOpenings.push_back(std::move(opening));
    return false;
  }
  opened = opening->Take();
  return true;
}

void CFolianApp::ReapOpenings() {
  std::erase_if(AbandonedOpenings, [](const auto& opening) { return opening->Done(); });
}
