// The phone's shell: full-screen dialogs, soft-key bars built from resources, the Back key, the
// input panel (the device has none), special folders, file information, and starting programs.
//
// Record sizes (cbSize) are not checked: callers give the device's 32-bit sizes.
#pragma once

#include "platform/file.h"
#include "platform/messages.h"
#include "platform/types.h"

// SHInitDialog.
inline constexpr DWORD SHIDIM_FLAGS = 0x0001;
inline constexpr DWORD SHIDIF_DONEBUTTON = 0x0001;
inline constexpr DWORD SHIDIF_SIZEDLG = 0x0002;
inline constexpr DWORD SHIDIF_SIZEDLGFULLSCREEN = 0x0004;
inline constexpr DWORD SHIDIF_SIPDOWN = 0x0008;
inline constexpr DWORD SHIDIF_FULLSCREENNOMENUBAR = 0x0010;
struct SHINITDLGINFO {
  DWORD dwMask;
  HWND hDlg;
  DWORD dwFlags;
};
// With SHIDIF_SIZEDLG or SHIDIF_SIZEDLGFULLSCREEN the dialog fills the visible desktop (between
// the title strip and the soft-key bar); with SHIDIF_FULLSCREENNOMENUBAR it reaches the bottom of
// the screen. The other flags change nothing on this device.
BOOL SHInitDialog(SHINITDLGINFO* info);

// Soft-key bars. The resource `nToolBarId` is a soft-key layout (RCDATA) naming the menu its
// drop-down keys open; without one, a menu of that id whose first two entries are the keys.
inline constexpr DWORD SHCMBF_EMPTYBAR = 0x0001;
struct SHMENUBARINFO {
  DWORD cbSize;
  HWND hwndParent;
  DWORD dwFlags;
  UINT nToolBarId;
  HINSTANCE hInstRes;
  int nBmpId;
  int cBmpImages;
  HWND hwndMB;  // receives the bar
  COLORREF clrBk;
};
BOOL SHCreateMenuBar(SHMENUBARINFO* info);
// The bar of `owner`, or null.
HWND SHFindMenuBar(HWND owner);

// Fields of a soft-key layout and of TBBUTTONINFOW.
inline constexpr WORD I_IMAGENONE = 0xFFFE;
inline constexpr WORD NOMENU = 0xFFFF;
inline constexpr BYTE TBSTATE_ENABLED = 0x04;
inline constexpr BYTE TBSTYLE_DROPDOWN = 0x08;
inline constexpr BYTE TBSTYLE_AUTOSIZE = 0x10;

// Bar messages. TB_GETBUTTONINFO and TB_SETBUTTONINFO address a key by command id (wParam);
// TB_GETBUTTONINFO returns the key's index or -1, TB_SETBUTTONINFO nonzero on success. The
// pop-up menu of a drop-down key comes back in lParam.
inline constexpr UINT TB_GETBUTTONINFO = WM_USER + 63;  // 0x43F
inline constexpr UINT TB_SETBUTTONINFO = WM_USER + 64;  // 0x440
inline constexpr DWORD TBIF_STATE = 0x04;
inline constexpr DWORD TBIF_TEXT = 0x02;
inline constexpr DWORD TBIF_LPARAM = 0x10;
inline constexpr DWORD TBIF_COMMAND = 0x20;
struct TBBUTTONINFOW {
  UINT cbSize;
  DWORD dwMask;
  int idCommand;
  int iImage;
  BYTE fsState;
  BYTE fsStyle;
  WORD cx;
  UINT_PTR lParam;
  LPWSTR pszText;
  int cchText;
};

// Sent to a bar: wParam a virtual key, lParam MAKELPARAM(mask, flags). With SHMBOF_NOTIFY the
// key reaches the bar's owner as WM_HOTKEY (wParam 0, lParam MAKELPARAM(modifiers, key)), once
// when pressed and once, with MOD_KEYUP, when released; SHMBOF_NODEFAULT keeps the key from its
// window.
inline constexpr UINT SHCMBM_OVERRIDEKEY = WM_USER + 403;  // 0x593
inline constexpr WORD SHMBOF_NODEFAULT = 0x0001;
inline constexpr WORD SHMBOF_NOTIFY = 0x0002;
inline constexpr WORD MOD_KEYUP = 0x1000;

// Passes a WM_HOTKEY for Back on: a focused edit box that can be changed and holds text erases
// (its selection, else a character); anywhere else, an empty edit box included, Back cancels, as
// IDCANCEL to the dialog that holds the focus.
void SHSendBackToFocusWindow(UINT message, WPARAM wParam, LPARAM lParam);

struct SHACTIVATEINFO {
  DWORD cbSize;
  HWND hwndLastFocus;
  UINT fSipUp : 1;
  UINT fSipOnDeactivation : 1;
  UINT fActive : 1;
  UINT fReserved : 29;
};
// There is no input panel to raise or lower: both only report that they handled the message.
BOOL SHHandleWMActivate(HWND hwnd, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info, DWORD flags);
BOOL SHHandleWMSettingChange(HWND hwnd, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info);

inline constexpr DWORD SIPF_ON = 0x1;
inline constexpr DWORD SIPF_DOCKED = 0x2;
struct SIPINFO {
  DWORD cbSize;
  DWORD fdwFlags;
  RECT rcVisibleDesktop;
  RECT rcSipRect;
  DWORD dwImDataSize;
  void* pvImData;
};
// SPI_GETSIPINFO: no input panel (fdwFlags 0); the visible desktop is the screen less the title
// strip. Other actions fail.
BOOL SHSipInfo(UINT action, UINT param, void* info, UINT winIni);

// CSIDL_PERSONAL: the XDG documents folder. CSIDL_WINDOWS: the data folder of the installed
// viewer (FOLIAN_DATA_DIR, else share/folian beside the executable's folder, else that folder).
inline constexpr int CSIDL_PERSONAL = 0x0005;
inline constexpr int CSIDL_WINDOWS = 0x0024;
// `path` holds MAX_PATH characters.
BOOL SHGetSpecialFolderPath(HWND owner, LPWSTR path, int folder, BOOL create);

inline constexpr UINT SHGFI_USEFILEATTRIBUTES = 0x0010;
inline constexpr UINT SHGFI_DISPLAYNAME = 0x0200;
inline constexpr UINT SHGFI_TYPENAME = 0x0400;
struct SHFILEINFO {
  HICON hIcon;
  int iIcon;
  DWORD dwAttributes;
  WCHAR szDisplayName[MAX_PATH];
  WCHAR szTypeName[80];
};
// The display name (the file name) and the type name ("Folder", "PDF Document", "Text
// Document", else the upper-case extension and " File"). Nonzero on success; without
// SHGFI_USEFILEATTRIBUTES the file must exist.
UINT_PTR SHGetFileInfo(LPCWSTR path, DWORD attributes, SHFILEINFO* info, UINT size, UINT flags);

// Starting programs. The device's help viewer ("peghelp.exe") and browser ("iexplore.exe") open
// their one argument with xdg-open; ShellExecuteEx of any other file opens that file with
// xdg-open. The argument is passed as one argument vector entry, never to a shell.
struct SHELLEXECUTEINFO {
  DWORD cbSize;
  UINT fMask;
  HWND hwnd;
  LPCWSTR lpVerb;
  LPCWSTR lpFile;
  LPCWSTR lpParameters;
  LPCWSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;
  LPVOID lpIDList;
  LPCWSTR lpClass;
  HKEY hkeyClass;
  DWORD dwHotKey;
  HANDLE hIcon;
  HANDLE hProcess;
};
BOOL ShellExecuteEx(SHELLEXECUTEINFO* info);

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
// Only the help viewer and the browser can be started; the command line is their one argument.
BOOL CreateProcessW(LPCWSTR application, LPWSTR commandLine, void* processAttributes, void* threadAttributes,
                    BOOL inheritHandles, DWORD creationFlags, LPVOID environment, LPCWSTR currentDirectory,
                    void* startupInfo, PROCESS_INFORMATION* processInformation);
