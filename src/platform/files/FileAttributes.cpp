// Attributes and times of files. Read-only is the owner's write permission (of files; a folder's
// permissions are left alone); HIDDEN, SYSTEM and ARCHIVE are kept in an extended attribute.
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "FileErrors.h"
#include "FileInfo.h"
#include "FileText.h"
#include "platform/file.h"

namespace {

// A file time as a signed tick count; none when it is beyond the range the device accepts.
std::optional<std::int64_t> Ticks(const FILETIME* time) {
  // A null time has no tick count, so callers fail with ERROR_INVALID_PARAMETER.
  if (time == nullptr) return std::nullopt;
  const std::uint64_t value = (static_cast<std::uint64_t>(time->dwHighDateTime) << 32) | time->dwLowDateTime;
  // A value with the top bit set would turn negative as a signed count, so it is refused instead.
  if (value > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

bool WriteXattrAttributes(const std::string& path, DWORD bits) {
  // Clearing all bits removes the attribute; an attribute already missing (ENODATA) or a file
  // system without extended attributes (ENOTSUP) still counts as success, since nothing is left to
  // clear.
  if (bits == 0) {
    return ::removexattr(path.c_str(), kAttributesXattr) == 0 || errno == ENODATA || errno == ENOTSUP;
  }
  // Stored as decimal text, which ReadXattrAttributes parses back with strtoul.
  const std::string text = std::to_string(bits);
  return ::setxattr(path.c_str(), kAttributesXattr, text.data(), text.size(), 0) == 0;
}

}  // namespace

DWORD GetFileAttributesW(LPCWSTR path) {
  const std::optional<std::string> native = NativePath(path);
  // NativePath has already recorded the error.
  if (!native) return INVALID_FILE_ATTRIBUTES;
  const std::optional<FileInfo> info = ReadFileInfo(*native);
  if (!info) {
    // The path-aware form turns a missing file in a missing folder into ERROR_PATH_NOT_FOUND.
    FailWithErrno(*native);
    return INVALID_FILE_ATTRIBUTES;
  }
  return info->attributes;
}

BOOL GetFileAttributesExW(LPCWSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID out) {
  // Only the standard level is filled; any other level fails before the path is looked at.
  if (level != GetFileExInfoStandard || out == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  const std::optional<std::string> native = NativePath(path);
  if (!native) return FALSE;
  const std::optional<FileInfo> info = ReadFileInfo(*native);
  if (!info) return FailWithErrno(*native);
  auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(out);
  data->dwFileAttributes = info->attributes;
  data->ftCreationTime = info->creationTime;
  data->ftLastAccessTime = info->lastAccessTime;
  data->ftLastWriteTime = info->lastWriteTime;
  // The 64-bit size is split into halves, e.g. 0x140000000 gives high 1 and low 0x40000000.
  data->nFileSizeHigh = static_cast<DWORD>(info->size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(info->size & 0xFFFFFFFF);
  return TRUE;
}

BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes) {
  const std::optional<std::string> native = NativePath(path);
  if (!native) return FALSE;
  struct stat st;
  if (::stat(native->c_str(), &st) != 0) return FailWithErrno(*native);

  // The extended attribute first: when the file system cannot keep it, nothing changes.
  const DWORD bits = attributes & kXattrAttributes;
  // Written only when the bits differ from those already kept, so setting no hidden bits on a file
  // that has none succeeds even where extended attributes are not supported.
  if (bits != ReadXattrAttributes(*native) && !WriteXattrAttributes(*native, bits)) return FailWithErrno();

  if (!S_ISDIR(st.st_mode)) {
    // READONLY clears the write bit for owner, group and others; clearing READONLY restores only
    // the owner's write bit.
    const mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? st.st_mode & ~mode_t{S_IWUSR | S_IWGRP | S_IWOTH}
                                                                    : st.st_mode | S_IWUSR;
    // chmod runs only on a real change, and the mask drops the file-type bits that st_mode
    // carries.
    if (mode != st.st_mode && ::chmod(native->c_str(), mode & 07777) != 0) return FailWithErrno();
  }
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localTime) {
  const std::optional<std::int64_t> ticks = Ticks(fileTime);
  if (!ticks || localTime == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  // Seconds since 1970 of the same instant, so localtime_r can find the zone offset in force then;
  // 116444736000000000 ticks gives 0.
  const std::time_t seconds = static_cast<std::time_t>(*ticks / kTicksPerSecond - kSecondsFrom1601To1970);
  std::tm local{};
  if (::localtime_r(&seconds, &local) == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  // tm_gmtoff is seconds east of UTC; a shift that lands before 1601 is refused.
  const std::int64_t shifted = *ticks + static_cast<std::int64_t>(local.tm_gmtoff) * kTicksPerSecond;
  if (shifted < 0) return Fail(ERROR_INVALID_PARAMETER);
  localTime->dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(shifted) & 0xFFFFFFFF);
  localTime->dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(shifted) >> 32);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime) {
  const std::optional<std::int64_t> ticks = Ticks(fileTime);
  if (!ticks || systemTime == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  const std::time_t seconds = static_cast<std::time_t>(*ticks / kTicksPerSecond - kSecondsFrom1601To1970);
  std::tm utc{};
  if (::gmtime_r(&seconds, &utc) == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  systemTime->wYear = static_cast<WORD>(utc.tm_year + 1900);
  systemTime->wMonth = static_cast<WORD>(utc.tm_mon + 1);
  systemTime->wDayOfWeek = static_cast<WORD>(utc.tm_wday);
  systemTime->wDay = static_cast<WORD>(utc.tm_mday);
  systemTime->wHour = static_cast<WORD>(utc.tm_hour);
  systemTime->wMinute = static_cast<WORD>(utc.tm_min);
  systemTime->wSecond = static_cast<WORD>(utc.tm_sec);
  // The remainder below one second in 10,000-tick milliseconds: 1,234,567 ticks gives 123.
  systemTime->wMilliseconds = static_cast<WORD>(*ticks % kTicksPerSecond / 10'000);
  return TRUE;
}
