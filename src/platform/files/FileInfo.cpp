/*
 * Reads a file's attributes, times and size with statx and turns Unix times into file times; the
 * HIDDEN, SYSTEM and ARCHIVE bits come from the extended attribute.
 */
#include "FileInfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdlib>

namespace {

FILETIME FileTimeOf(const struct statx_timestamp& t) { return FileTimeFromUnix(t.tv_sec, t.tv_nsec); }

}  // namespace

FILETIME FileTimeFromUnix(std::int64_t seconds, std::uint32_t nanoseconds) {
  // Unix time 0 gives 11644473600 * 10,000,000 = 116444736000000000 ticks.
  const std::int64_t ticks = (seconds + kSecondsFrom1601To1970) * kTicksPerSecond + nanoseconds / 100;
  // Times before 1601 are clamped to 0.
  const auto value = static_cast<std::uint64_t>(ticks < 0 ? 0 : ticks);
  return {static_cast<DWORD>(value & 0xFFFFFFFF), static_cast<DWORD>(value >> 32)};
}

DWORD ReadXattrAttributes(const std::string& nativePath) {
  char text[32];
  // One byte is kept back for the terminator; a missing attribute or any failure gives 0 bits.
  const ssize_t length = ::getxattr(nativePath.c_str(), kAttributesXattr, text, sizeof(text) - 1);
  if (length <= 0) return 0;
  text[length] = '\0';
  // Base 0 also accepts hex or octal text; bits outside the three kept ones are dropped.
  return static_cast<DWORD>(std::strtoul(text, nullptr, 0)) & kXattrAttributes;
}

std::optional<FileInfo> ReadFileInfo(const std::string& nativePath) {
  struct statx st;
  if (::statx(AT_FDCWD, nativePath.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) {
    return std::nullopt;
  }
  FileInfo info{};
  const bool directory = S_ISDIR(st.stx_mode);
  if (directory) {
    info.attributes = FILE_ATTRIBUTE_DIRECTORY;
  } else if ((st.stx_mode & S_IWUSR) == 0) {
    info.attributes = FILE_ATTRIBUTE_READONLY;
  }
  info.attributes |= ReadXattrAttributes(nativePath);
  // A file with no bits at all reports FILE_ATTRIBUTE_NORMAL.
  if (info.attributes == 0) info.attributes = FILE_ATTRIBUTE_NORMAL;
  info.lastAccessTime = FileTimeOf(st.stx_atime);
  info.lastWriteTime = FileTimeOf(st.stx_mtime);
  info.creationTime = (st.stx_mask & STATX_BTIME) != 0 ? FileTimeOf(st.stx_btime) : info.lastWriteTime;
  info.size = directory ? 0 : st.stx_size;
  return info;
}
