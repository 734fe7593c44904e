// What the device reports about a file: its attributes, times and size, read from the native
// file system. Attribute bits beyond read-only and directory live in an extended attribute.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/file.h"

// The extended attribute that keeps HIDDEN, SYSTEM and ARCHIVE, as a decimal number.
inline constexpr const char* kAttributesXattr = "user.folian.attributes";
inline constexpr DWORD kXattrAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

struct FileInfo {
  DWORD attributes;
  FILETIME creationTime;  // birth time where the file system records one, else last write
  FILETIME lastAccessTime;
  FILETIME lastWriteTime;
  std::uint64_t size;
};

// Follows symbolic links. On failure errno tells why.
std::optional<FileInfo> ReadFileInfo(const std::string& nativePath);

// The bits kept in the extended attribute of `nativePath` (0 when it has none).
DWORD ReadXattrAttributes(const std::string& nativePath);

// File times count 100-nanosecond ticks since 1601-01-01 UTC.
inline constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;
inline constexpr std::int64_t kTicksPerSecond = 10'000'000;
FILETIME FileTimeFromUnix(std::int64_t seconds, std::uint32_t nanoseconds);
