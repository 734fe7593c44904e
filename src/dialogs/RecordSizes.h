// The sizes of the device's request records on the device, a 32-bit system, for their size fields
// (lStructSize, cbSize): the platform headers ask callers for these sizes and carry them unchecked.
// Each is checked against sizeof where pointers are 32 bits wide; where they are wider the record
// is larger, so a callee that reads that many bytes of it stays within it.
#pragma once

#include <cstddef>

#include "platform/commdlg.h"
#include "platform/shell.h"
#include "platform/types.h"

template <typename Record>
constexpr bool IsDeviceSizeOf(std::size_t size) {
  return sizeof(void*) == 4 ? sizeof(Record) == size : sizeof(Record) >= size;
}

inline constexpr DWORD kOpenFileNameSize = 76;
static_assert(IsDeviceSizeOf<OPENFILENAMEW>(kOpenFileNameSize));
inline constexpr DWORD kChooseFontSize = 60;
static_assert(IsDeviceSizeOf<CHOOSEFONTW>(kChooseFontSize));
inline constexpr DWORD kFindReplaceSize = 40;
static_assert(IsDeviceSizeOf<FINDREPLACEW>(kFindReplaceSize));
inline constexpr UINT kButtonInfoSize = 32;
static_assert(IsDeviceSizeOf<TBBUTTONINFOW>(kButtonInfoSize));
inline constexpr DWORD kMenuBarInfoSize = 36;
static_assert(IsDeviceSizeOf<SHMENUBARINFO>(kMenuBarInfoSize));
inline constexpr DWORD kSipInfoSize = 48;
static_assert(IsDeviceSizeOf<SIPINFO>(kSipInfoSize));
inline constexpr DWORD kShellExecuteInfoSize = 60;
static_assert(IsDeviceSizeOf<SHELLEXECUTEINFO>(kShellExecuteInfoSize));
