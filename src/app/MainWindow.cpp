// The main window's procedure: its soft-key bar, the keys of the reading view and the messages
// the window handles. The commands are in Commands.cpp.
#include "app/MainWindow.h"

#include <cstdint>
#include <string>

#include "app/FolianApp.h"
#include "dialogs/DialogHelpers.h"
#include "dialogs/Help.h"
#include "dialogs/RecordSizes.h"
#include "document/FormatGeneral.h"
#include "platform/DesktopInput.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "resources/CommandIds.h"
#include "resources/ResourceIds.h"

SHACTIVATEINFO ActivateInfo{};

namespace {

// Setting 224: the input panel changed.
constexpr UINT SettingInputPanel = 224;

void OnCreate(HWND window) {
  SHMENUBARINFO bar{};
  bar.cbSize = kMenuBarInfoSize;
  bar.hwndParent = window;
  bar.nToolBarId = IDR_MAIN_MENU;
  bar.hInstRes = FolianApp->Instance;
  FolianApp->MenuBar = SHCreateMenuBar(&bar) ? bar.hwndMB : nullptr;
  ActivateInfo = SHACTIVATEINFO{};
  ActivateInfo.cbSize = sizeof(SHACTIVATEINFO);
  AddHelpMenuItem(window, IDR_MAIN_MENU);
  ResizeForInputPanel(window, SettingInputPanel, 0);
}

void OnKeyDown(WPARAM key) {
  switch (key) {
    case VK_LEFT:
    case '1':
    case '4':
    case '7':
    case VK_TSTAR:
      FolianApp->PreviousScreen();
      break;
    case VK_RIGHT:
    case '3':
    case '6':
    case '9':
    case VK_TPOUND:
      FolianApp->NextScreen();
      break;
    case VK_UP:
      FolianApp->PreviousLine();
      break;
    case VK_DOWN:
      FolianApp->NextLine();
      break;
    case '0':
    case '8':
      if (FolianApp->FindNext() == NEED_FIND_DIALOG) SendMessageW(FolianApp->MainWindow, WM_COMMAND, IDM_FIND, 0);
      break;
    case VK_TBACK:
      // Back stops a running search and leaves the screen on display.
      FolianApp->CancelSearch();
      break;
    default:
      break;
  }
}

// A path handed over by another start of the viewer: dwData 1 and a UTF-16 path.
// Opens the path handed over last. One handed over while an open is under way (its message box
// shows, or the PDF engine reads) waits for that open to end: opens never nest.
void OpenHandedOver() {
  while (FolianApp != nullptr && FolianApp->HandedOver && !FolianApp->OpenUnderWay()) {
    const CMyString path = *FolianApp->HandedOver;
    FolianApp->HandedOver.reset();
    if (FolianApp->LoadDocument(path) == kDocumentEncrypted) {
      PostMessageW(FolianApp->MainWindow, WM_ASK_PDF_PASSWORD, 0, 0);
    }
  }
}

void OnCopyData(const COPYDATASTRUCT* data) {
  if (data == nullptr || data->dwData != 1 || data->lpData == nullptr) return;
  FolianApp->HandedOver = CMyString(static_cast<const WCHAR*>(data->lpData));
  OpenHandedOver();
}

// A click on the page turns it as on a desktop reader: the right half forward, the left half back.
// Clicks on the soft keys, menus and dialogs reach their own windows, never this one.
void OnPageClick(HWND window, LPARAM point) {
  RECT client{};
  GetClientRect(window, &client);
  const int x = static_cast<std::int16_t>(LOWORD(point));
  const UINT command = x >= (client.right - client.left) / 2 ? IDM_NEXT_PAGE : IDM_PREVIOUS_PAGE;
  SendMessageW(window, WM_COMMAND, command, 0);
}

// A file dropped on the window opens through command 40002, as a path another program hands in.
void OnDropFiles(HWND window, HDROP drop) {
  const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
  std::u16string path(static_cast<std::size_t>(length) + 1, u'\0');
  const UINT copied = length != 0 ? DragQueryFileW(drop, 0, path.data(), length + 1) : 0;
  DragFinish(drop);
  if (copied == 0) return;
  SendMessageW(window, WM_COMMAND, IDM_OPEN_PATH, reinterpret_cast<LPARAM>(path.c_str()));
  if (FolianApp->LastOpenStatus == kDocumentEncrypted) PostMessageW(window, WM_ASK_PDF_PASSWORD, 0, 0);
}

}  // namespace

void OpenFromOutside(const CMyString& path) {
  if (FolianApp->LoadDocument(path) == kDocumentEncrypted) RunPdfPasswordDialog();
}

LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (FolianApp == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      OnCreate(window);
      return 0;
    case WM_CLOSE:
      // Closing the window leaves the viewer as Exit does, and keeps the same state.
      FolianApp->PrepareExit();
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_DESTROY:
      // The document's worker measures with this window: it is stopped, and the cache saved,
      // while the window still exists.
      FolianApp->CloseDocument();
      DestroyWindow(FolianApp->MenuBar);
      PostQuitMessage(0);
      return 0;
    case WM_ACTIVATE:
      SHHandleWMActivate(window, wParam, lParam, &ActivateInfo, 0);
      return 0;
    case WM_PAINT:
      FolianApp->Paint();
      return 0;
    case WM_SETTINGCHANGE:
      ResizeForInputPanel(window, static_cast<UINT>(wParam), lParam);
      SHHandleWMSettingChange(window, wParam, lParam, &ActivateInfo);
      return 0;
    case WM_SIZE:
      FolianApp->OnMainWindowSize();
      return 0;
    case WM_COPYDATA:
      OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
      return 0;
    case WM_LBUTTONDOWN:
      OnPageClick(window, lParam);
      return 0;
    case WM_DROPFILES:
      OnDropFiles(window, reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_HELP:
      ShowHelp(window, IDS_HELP_MAIN);
      return 0;
    case WM_KEYDOWN:
      OnKeyDown(wParam);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_COMMAND:
      return OnMainCommand(window, LOWORD(wParam), wParam, lParam);
    case WM_TIMER:
      FolianApp->OnWindowTimer(wParam);
      return 0;
    case WM_ASK_PDF_PASSWORD:
      RunPdfPasswordDialog();
      return 0;
    case WM_PDF_OPENED:
      FolianApp->ReapOpenings();
      return 0;
    case WM_OPEN_HANDED_OVER:
      OpenHandedOver();
      return 0;
    case WM_PAGINATION_DONE:
      FolianApp->OnPaginationMessage();
      return 0;
    case WM_SCREEN_AVAILABLE:
      FolianApp->OnScreenAvailableMessage(wParam);
      return 0;
    case WM_INITMENUPOPUP:
      // The menu shows what can be used now: a document may have closed since it was last set.
      FolianApp->UpdateMenuChecks();
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}
