// The viewer's main window and its entry points: the process entry, start-up, the window
// procedure, the command handler and the small dialogs of the reading view.
#pragma once

#include "layout/MyString.h"
#include "platform/dialog.h"
#include "platform/shell.h"
#include "platform/types.h"

// Posted to the main window when a document that came from outside (the command line or
// another start) needs its passwords: the password dialog then runs from the message loop, so
// the sender is not kept waiting.
inline constexpr UINT WM_ASK_PDF_PASSWORD = WM_APP + 1;
// Posted by the thread that opens a PDF document when it has read it.
inline constexpr UINT WM_PDF_OPENED = WM_APP + 2;
// Posted when the last open under way ends and a path handed over meanwhile waits.
inline constexpr UINT WM_OPEN_HANDED_OVER = WM_APP + 3;

extern SHACTIVATEINFO ActivateInfo;

// The process entry. `commandLine` is the document's path whole, or a path between double quotes
// (text after the closing quote is ignored), or empty.
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine, int showCommand);
// WinMain's steps before and after the message loop: the application object, start-up and the
// first document; then the end of the application object. StartViewer is false when the process
// must end at once.
bool StartViewer(HINSTANCE instance, LPWSTR commandLine, int showCommand);
void EndViewer();
// 1 when this process runs its message loop; 0 when another instance took over or the main
// window could not be made.
int InitInstance(HINSTANCE instance, int showCommand, const WCHAR* path);
WORD RegisterMainClass(HINSTANCE instance, LPCWSTR className);

// The message loop's keys: the desktop's table first, then the phone's table 3. Held for the
// life of the loop.
class MainAccelerators {
 public:
  explicit MainAccelerators(HINSTANCE instance);
  ~MainAccelerators();
  MainAccelerators(const MainAccelerators&) = delete;
  MainAccelerators& operator=(const MainAccelerators&) = delete;
  // True when the message was a key that ran a command.
  bool Translate(MSG& message) const;

 private:
  HACCEL desktop_;
  HACCEL phone_;
};

LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnMainCommand(HWND window, UINT command, WPARAM wParam, LPARAM lParam);

// Opens a document named on the command line or handed over by another start; one that needs
// passwords asks for them.
void OpenFromOutside(const CMyString& path);

// The small modal dialogs of the main window.
void RunGotoPageDialog();
void RunGeneralSettingsDialog();
// Only while a plain text is open: the encodings it may be read in.
void RunEncodingDialog();
void RunPdfPasswordDialog();
INT_PTR GotoPageDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR GeneralSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR EncodingDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR PdfPasswordDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
