// System facts of the device profile, dynamic entry lookup and message boxes.
#pragma once

#include "platform/types.h"

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
int GetSystemMetrics(int index);

inline constexpr UINT SPI_GETPLATFORMTYPE = 257;
inline constexpr UINT SPI_GETSIPINFO = 225;
// WM_SETTINGCHANGE's wParam when the screen changed its size or orientation.
inline constexpr UINT SETTINGCHANGE_RESET = 0x3002;
// SPI_GETPLATFORMTYPE writes the profile's platform type ("SmartPhone" or "PocketPC") into a
// buffer of `uiParam` bytes.
BOOL SystemParametersInfoW(UINT action, UINT uiParam, LPVOID pvParam, UINT winIni);

struct OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
};
BOOL GetVersionExW(OSVERSIONINFOW* info);

// A small table of named entries stands in for the device's libraries: "coredll.dll" offers
// "MulDiv". Anything else is not found.
using FARPROC = void (*)();
HMODULE LoadLibraryW(LPCWSTR name);
FARPROC GetProcAddressW(HMODULE module, LPCWSTR name);
BOOL FreeLibrary(HMODULE module);
int MulDiv(int number, int numerator, int denominator);

DWORD GetCurrentProcessId();
// A device extension: whether a process of that id runs (any user's; a zombie counts as ended).
BOOL IsProcessRunning(DWORD processId);

inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_ICONERROR = 0x00000010;
inline constexpr UINT MB_ICONHAND = 0x00000010;
inline constexpr UINT MB_ICONQUESTION = 0x00000020;
inline constexpr UINT MB_ICONWARNING = 0x00000030;
inline constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
inline constexpr UINT MB_ICONINFORMATION = 0x00000040;
inline constexpr UINT MB_ICONASTERISK = 0x00000040;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
// Modal; answered by the backend (the headless device records it and answers as a test chose).
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// The title of the desktop's window that shows the device (the device's own title strip is not
// changed): the backend's; a headless device keeps it for inspection.
void SetDesktopTitle(LPCWSTR title);
