// The life of the viewer process: the application object, the single-instance rule with the
// hand-over of a path to the instance that already runs, the main window, the first document and
// the message loop.
#include <new>
#include <string_view>

#include "app/FolianApp.h"
#include "app/MainWindow.h"
#include "dialogs/BacklightKeeper.h"
#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/resource.h"
#include "platform/system.h"
#include "platform/window.h"
#include "resources/CommandIds.h"
#include "resources/ResourceIds.h"

namespace {

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
// The data of WM_COPYDATA that hands a path over.
constexpr UINT_PTR CopyDataPath = 1;

// The path of a command line: the whole line, or the text between its first two double quotes
// when it begins with one.
std::u16string_view CommandLinePath(LPWSTR commandLine) {
  if (commandLine == nullptr || commandLine[0] == u'\0') return {};
  std::u16string_view line(commandLine);
  if (line.front() != u'"') return line;
  line.remove_prefix(1);
  return line.substr(0, line.find(u'"'));
}

void RunMessageLoop(MSG& message) {
  const MainAccelerators accelerators(ModuleInstance);
  while (GetMessageW(&message, nullptr, 0, 0)) {
    if (accelerators.Translate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

MainAccelerators::MainAccelerators(HINSTANCE instance)
    : desktop_(LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDA_DESKTOP))),
      phone_(LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDA_MAIN))) {}

MainAccelerators::~MainAccelerators() {
  DestroyAcceleratorTable(desktop_);
  DestroyAcceleratorTable(phone_);
}

bool MainAccelerators::Translate(MSG& message) const {
  return TranslateAcceleratorW(message.hwnd, desktop_, &message) != 0 ||
         TranslateAcceleratorW(message.hwnd, phone_, &message) != 0;
}

WORD RegisterMainClass(HINSTANCE instance, LPCWSTR className) {
  WNDCLASSW windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = MainWndProc;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = className;
  return RegisterClassW(&windowClass);
}

int InitInstance(HINSTANCE instance, int showCommand, const WCHAR* path) {
  WCHAR className[100] = {};
  LoadStringW(instance, IDS_CLASS_NAME, className, 100);
  HWND running = FindWindowW(className, nullptr);
  if (running != nullptr) {
    if (path != nullptr) {
      const std::u16string_view text(path);
      COPYDATASTRUCT data{};
      data.dwData = CopyDataPath;
      data.cbData = static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR));
      data.lpData = const_cast<WCHAR*>(path);
      if (data.cbData > 2) SendMessageW(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    }
    SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(running) | 1));
    return 0;
  }
  RegisterMainClass(instance, className);
  HWND window = CreateWindowExW(0, className, u"Folian Mobile", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 0;
  FolianApp->MainWindow = window;
  FolianApp->Playback.SetWindow(window);
  FolianApp->LoadRecent();
  ShowWindow(window, showCommand);
  UpdateWindow(window);
  FolianApp->TellSettingsNotice();
  return 1;
}

bool StartViewer(HINSTANCE instance, LPWSTR commandLine, int showCommand) {
  ModuleInstance = instance;
  FolianApp = new (std::nothrow) CFolianApp();
  if (FolianApp == nullptr) {
    MessageBoxW(nullptr, u"Out of memory error. Can not start Folian Mobile.", u"Folian Mobile", MB_ICONERROR);
    return false;
  }
  FolianApp->Instance = instance;
  const std::u16string path(CommandLinePath(commandLine));
  const bool hasCommandLine = commandLine != nullptr && commandLine[0] != u'\0';
  if (InitInstance(instance, showCommand, hasCommandLine ? path.c_str() : nullptr) == 0) {
    EndViewer();
    return false;
  }
  // A viewer killed with "Backlight On" left the device's settings overridden.
  RecoverBacklightKeeper();
  if (hasCommandLine) {
    OpenFromOutside(CMyString(path.c_str()));
  } else {
    PostMessageW(FolianApp->MainWindow, WM_COMMAND, IDM_OPEN, 0);
  }
  return true;
}

void EndViewer() {
  if (FolianApp == nullptr) return;
  // Ending with the backlight kept on gives the device its own settings back.
  if (FolianApp->BacklightOn != 0) SetBacklightKeeper(FALSE);
  delete FolianApp;
  FolianApp = nullptr;
}

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int showCommand) {
  if (!StartViewer(instance, commandLine, showCommand)) return 0;
  MSG message{};
  RunMessageLoop(message);
  EndViewer();
  return static_cast<int>(message.wParam);
}
