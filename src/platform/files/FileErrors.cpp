/*
 * Maps POSIX errno values to the device's error codes and keeps a last error per thread, which
 * Fail records and GetLastError reads; any errno not listed becomes ERROR_GEN_FAILURE.
 */
#include "FileErrors.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/file.h"

namespace {
// Each thread has its own copy, so a failure on one thread never changes what GetLastError reports
// on another; it starts as NO_ERROR.
thread_local DWORD lastError = NO_ERROR;
}  // namespace

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD error) { lastError = error; }

LONG ErrorFromErrno(int errorNumber) {
  switch (errorNumber) {
    case 0:
      return NO_ERROR;
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case ENOMEM:
      return ERROR_OUTOFMEMORY;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ERROR_DISK_FULL;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case ELOOP:
    case EILSEQ:
      return ERROR_INVALID_NAME;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case EBUSY:
      return ERROR_SHARING_VIOLATION;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case ENOTSUP:
      return ERROR_NOT_SUPPORTED;
    default:
      return ERROR_GEN_FAILURE;
  }
}

BOOL Fail(LONG error) {
  SetLastError(static_cast<DWORD>(error));
  return FALSE;
}

BOOL FailWithErrno() { return Fail(ErrorFromErrno(errno)); }

BOOL FailWithErrno(const std::string& nativePath) {
  // Saved first because the stat call below can overwrite errno.
  const int errorNumber = errno;
  if (errorNumber == ENOENT) {
    const std::size_t slash = nativePath.find_last_of('/');
    // Folder of the path: "a/b/c" gives "a/b", "c" gives ".", "/c" gives "/".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : nativePath.substr(0, slash);
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Fail(ERROR_PATH_NOT_FOUND);
  }
  return Fail(ErrorFromErrno(errorNumber));
}
