/*
 * System queries, a built-in library table and process checks of the device. Screen metrics and
 * the platform type come from the current device's profile, and the message box and desktop title
 * go to its backend. LoadLibraryW, GetProcAddressW and FreeLibrary share the constant library
 * table: a module handle is the address of a table entry, so each finds its library by comparing
 * addresses.
 */
#include "platform/system.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/device.h"

// Only the screen size and the one-pixel borders are known; any other index answers 0.
int GetSystemMetrics(int index) {
  const DeviceProfile& profile = Device::Current().Profile();
  switch (index) {
    case SM_CXSCREEN:
      return profile.screenWidth;
    case SM_CYSCREEN:
      return profile.screenHeight;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    default:
      return 0;
  }
}

// uiParam is the buffer's size in bytes, terminator included: a type of 10 characters needs (10 +
// 1) * 2 = 22, and with 21 the call fails without writing anything.
BOOL SystemParametersInfoW(UINT action, UINT uiParam, LPVOID pvParam, UINT) {
  if (action != SPI_GETPLATFORMTYPE || pvParam == nullptr) return FALSE;
  std::u16string_view type = Device::Current().Profile().platformType;
  const std::size_t needed = (type.size() + 1) * sizeof(WCHAR);
  if (uiParam < needed) return FALSE;
  auto* out = static_cast<WCHAR*>(pvParam);
  type.copy(out, type.size());
  out[type.size()] = u'\0';
  return TRUE;
}

BOOL GetVersionExW(OSVERSIONINFOW* info) {
  if (info == nullptr) return FALSE;
  info->dwMajorVersion = 5;
  info->dwMinorVersion = 1;
  info->dwBuildNumber = 0;
  info->dwPlatformId = 3;  // the device's own platform id
  info->szCSDVersion[0] = u'\0';
  return TRUE;
}

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const long long product = static_cast<long long>(number) * numerator;
  // Rounded to the nearest integer, halves away from zero.
  long long quotient = product / denominator;
  // Division truncates toward zero, so the correction moves away from it: MulDiv(-7, 1, 2) has
  // quotient -3 and remainder -1, 2 >= 2 and the signs differ, giving -4.
  const long long remainder = product % denominator;
  if (2 * std::llabs(remainder) >= std::llabs(static_cast<long long>(denominator))) {
    quotient += ((product < 0) != (denominator < 0)) ? -1 : 1;
  }
  // The 64-bit product of two ints cannot overflow; only the quotient can leave int's range, and
  // then -1 is returned, as for a zero denominator.
  if (quotient > INT32_MAX || quotient < INT32_MIN) return -1;
  return static_cast<int>(quotient);
}

namespace {

struct LibraryEntry {
  std::u16string_view name;
  FARPROC proc;
};

struct Library {
  std::u16string_view name;
  std::array<LibraryEntry, 1> entries;
};

const std::array<Library, 1> kLibraries{{
    {u"coredll.dll", {{{u"MulDiv", reinterpret_cast<FARPROC>(&MulDiv)}}}},
}};

// Only A-Z are folded; any other character must match exactly.
bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

HMODULE LoadLibraryW(LPCWSTR name) {
  if (name == nullptr) return nullptr;
  for (const Library& library : kLibraries) {
    // Library names are matched without regard to case, as on the device.
    if (EqualsIgnoringAsciiCase(library.name, name)) {
      return reinterpret_cast<HMODULE>(const_cast<Library*>(&library));
    }
  }
  return nullptr;
}

// Procedure names, unlike library names, are compared exactly.
FARPROC GetProcAddressW(HMODULE module, LPCWSTR name) {
  if (module == nullptr || name == nullptr) return nullptr;
  for (const Library& library : kLibraries) {
    if (reinterpret_cast<HMODULE>(const_cast<Library*>(&library)) != module) continue;
    for (const LibraryEntry& entry : library.entries) {
      if (entry.name == name) return entry.proc;
    }
  }
  return nullptr;
}

// Nothing is loaded, so nothing is released: the call only tells whether the handle is one of the
// table's.
BOOL FreeLibrary(HMODULE module) {
  for (const Library& library : kLibraries) {
    if (reinterpret_cast<HMODULE>(const_cast<Library*>(&library)) == module) return TRUE;
  }
  return FALSE;
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  return Device::Current().Backend().ShowMessageBox(owner, text ? text : u"", caption ? caption : u"Error", type);
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

BOOL IsProcessRunning(DWORD processId) {
  const auto pid = static_cast<pid_t>(processId);
  // kill() with 0 or a negative id would address process groups, so such ids are never checked.
  if (pid <= 0) return FALSE;
  if (kill(pid, 0) != 0 && errno != EPERM) return FALSE;
  // A process killed but not yet reaped still answers kill(); its state in /proc says it ended.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return TRUE;
  // The state letter follows the last ')' and one space; searching from the end skips any ')'
  // inside the command name.
  const std::size_t state = line.rfind(')');
  return state != std::string::npos && state + 2 < line.size() && line[state + 2] == 'Z' ? FALSE : TRUE;
}
void SetDesktopTitle(LPCWSTR title) { Device::Current().Backend().SetDesktopTitle(title != nullptr ? title : u""); }
