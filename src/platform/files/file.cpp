// Opening, reading, writing and naming files over POSIX descriptors.
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "FileErrors.h"
#include "FileHandles.h"
#include "FileText.h"

namespace {

// Access and disposition become open(2) flags: read and write give O_RDWR, write alone O_WRONLY,
// anything else O_RDONLY. An unknown disposition, or TRUNCATE_EXISTING without write access, gives
// nullopt, which CreateFileW reports as ERROR_INVALID_PARAMETER. For example, GENERIC_READ |
// GENERIC_WRITE with OPEN_ALWAYS yields O_CLOEXEC | O_NOCTTY | O_RDWR | O_CREAT.
std::optional<int> OpenFlags(DWORD access, DWORD disposition) {
  const bool read = (access & GENERIC_READ) != 0;
  const bool write = (access & GENERIC_WRITE) != 0;
  // O_CLOEXEC keeps the descriptor out of programs started by exec, and O_NOCTTY stops a terminal
  // device from becoming the controlling terminal.
  int flags = O_CLOEXEC | O_NOCTTY | (write ? (read ? O_RDWR : O_WRONLY) : O_RDONLY);
  switch (disposition) {
    case CREATE_NEW:
      // O_EXCL makes open fail with EEXIST when the path exists, which CreateFileW turns into
      // ERROR_FILE_EXISTS.
      return flags | O_CREAT | O_EXCL;
    case CREATE_ALWAYS:
      return flags | O_CREAT | O_TRUNC;
    case OPEN_EXISTING:
      return flags;
    case OPEN_ALWAYS:
      return flags | O_CREAT;
    case TRUNCATE_EXISTING:
      return write ? std::optional(flags | O_TRUNC) : std::nullopt;
    default:
      return std::nullopt;
  }
}

// Only the owner's write bit counts, and a directory is never read-only here; callers that must
// refuse directories check for them separately.
bool IsReadOnlyFile(const struct stat& st) { return !S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR) == 0; }

// Callers only test for null, since the error is already set. Holding the returned shared pointer
// keeps the object alive while the call uses its descriptor.
std::shared_ptr<OpenFile> FindFile(HANDLE handle) {
  std::shared_ptr<OpenFile> file = FileHandles().Find<OpenFile>(handle);
  if (!file) Fail(ERROR_INVALID_HANDLE);
  return file;
}

// A valid handle used against its access mode is refused as on the device.
BOOL FailIo() { return Fail(errno == EBADF ? ERROR_ACCESS_DENIED : ErrorFromErrno(errno)); }

}  // namespace

// Share mode, security, flags and template are ignored. A failure returns INVALID_HANDLE_VALUE
// with the last error set; a success sets it too, to NO_ERROR or ERROR_ALREADY_EXISTS.
HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD, LPVOID, DWORD disposition, DWORD, HANDLE) {
  const std::optional<std::string> native = NativePath(path);
  if (!native) return INVALID_HANDLE_VALUE;
  const std::optional<int> flags = OpenFlags(access, disposition);
  if (!flags) {
    Fail(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // A read-only file is never written or truncated, even by a user whom POSIX would let.
  struct stat before;
  // The existence sampled here, before open can create the file, drives both the read-only refusal
  // and the ERROR_ALREADY_EXISTS report at the end.
  const bool existed = ::stat(native->c_str(), &before) == 0;
  // O_TRUNC is tested as well because CREATE_ALWAYS with read access alone still truncates:
  // GENERIC_READ plus CREATE_ALWAYS on a 0444 file is refused here.
  if (existed && (*flags & (O_WRONLY | O_RDWR | O_TRUNC)) != 0 && IsReadOnlyFile(before)) {
    Fail(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // Opened without waiting: a named pipe without a writer would hold the caller for good. Reads
  // and writes wait as usual once it is open.
  int fd;
  do {
    // The 0666 mode matters only when the file is created and is narrowed by the umask. A signal
    // that interrupts open simply retries it.
    fd = ::open(native->c_str(), *flags | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // EEXIST can only come from CREATE_NEW's O_EXCL.
    if (errno == EEXIST)
      Fail(ERROR_FILE_EXISTS);
    else
      FailWithErrno(*native);
    return INVALID_HANDLE_VALUE;
  }
  // From here the descriptor is owned, so each early return below closes it.
  UniqueFd owned(fd);
  struct stat st;
  // Opening a directory read-only succeeds, so fstat is what refuses it. Clearing O_NONBLOCK
  // restores blocking reads and writes; any failure in this step is reported as access denied.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    Fail(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // The handle table shares ownership; the descriptor closes when the last reference goes.
  HANDLE handle = FileHandles().Add(std::make_shared<OpenFile>(std::move(owned)));
  const bool reportsExisting = disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
  // For example, OPEN_ALWAYS on an existing file gives a valid handle with ERROR_ALREADY_EXISTS,
  // while OPEN_EXISTING gives NO_ERROR.
  SetLastError(reportsExisting && existed ? ERROR_ALREADY_EXISTS : NO_ERROR);
  return handle;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, DWORD* read, LPVOID) {
  // Zeroing first means `*read` is 0 after any early failure.
  if (read != nullptr) *read = 0;
  const std::shared_ptr<OpenFile> open = FindFile(file);
  if (!open) return FALSE;
  // A null buffer with a count of 0 is accepted and reads nothing.
  if (buffer == nullptr && toRead != 0) return Fail(ERROR_INVALID_PARAMETER);
  auto* out = static_cast<char*>(buffer);
  DWORD done = 0;
  // Short reads are repeated until the count is met or end of file is reached. With 30 bytes left
  // and toRead 100, the first read returns 30 and the next returns 0, so the call succeeds with
  // `*read` 30.
  while (done < toRead) {
    const ssize_t n = ::read(open->fd.Get(), out + done, toRead - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // After a failure, `*read` still reports the bytes already read.
      if (read != nullptr) *read = done;
      return FailIo();
    }
    if (n == 0) break;
    done += static_cast<DWORD>(n);
  }
  if (read != nullptr) *read = done;
  return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, DWORD* written, LPVOID) {
  if (written != nullptr) *written = 0;
  const std::shared_ptr<OpenFile> open = FindFile(file);
  if (!open) return FALSE;
  if (buffer == nullptr && toWrite != 0) return Fail(ERROR_INVALID_PARAMETER);
  const auto* in = static_cast<const char*>(buffer);
  DWORD done = 0;
  // A partial write continues from where it stopped; a write that makes no progress counts as a
  // full disk.
  while (done < toWrite) {
    const ssize_t n = ::write(open->fd.Get(), in + done, toWrite - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (written != nullptr) *written = done;
      if (n == 0) return Fail(ERROR_DISK_FULL);
      return FailIo();
    }
    done += static_cast<DWORD>(n);
  }
  if (written != nullptr) *written = done;
  return TRUE;
}

// Returns the low 32 bits of the new position. Success sets NO_ERROR so that a real position whose
// low part equals INVALID_SET_FILE_POINTER can be told apart by its last error.
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method) {
  const std::shared_ptr<OpenFile> open = FindFile(file);
  if (!open) return INVALID_SET_FILE_POINTER;
  const int fd = open->fd.Get();
  // With a high part the two halves form one signed 64-bit distance.
  const std::int64_t move = distanceHigh != nullptr
                                ? static_cast<std::int64_t>(std::uint64_t{static_cast<DWORD>(*distanceHigh)} << 32 |
                                                            static_cast<DWORD>(distance))
                                : distance;
  // FILE_BEGIN keeps base 0.
  off_t base = 0;
  if (method == FILE_CURRENT) {
    base = ::lseek(fd, 0, SEEK_CUR);
  } else if (method == FILE_END) {
    struct stat st;
    // FILE_END measures from the current size.
    base = ::fstat(fd, &st) == 0 ? st.st_size : -1;
  } else if (method != FILE_BEGIN) {
    Fail(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (base < 0) {
    FailWithErrno();
    return INVALID_SET_FILE_POINTER;
  }
  std::int64_t target;
  // Overflow or a negative result fails before lseek, so the position is unchanged: base 10 with
  // move -16 gives -6 and ERROR_NEGATIVE_SEEK. With high part -1 and distance 0xFFFFFFF0, move is
  // -16.
  if (__builtin_add_overflow(static_cast<std::int64_t>(base), move, &target) || target < 0) {
    Fail(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  // Without a high part the position must stay within 32 bits.
  if (distanceHigh == nullptr && target > 0xFFFFFFFF) {
    Fail(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (::lseek(fd, target, SEEK_SET) < 0) {
    FailWithErrno();
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceHigh != nullptr) *distanceHigh = static_cast<LONG>(static_cast<std::uint64_t>(target) >> 32);
  SetLastError(NO_ERROR);
  return static_cast<DWORD>(static_cast<std::uint64_t>(target) & 0xFFFFFFFF);
}

// A size of 0x100000005 returns 5 with `*sizeHigh` 1. Without `sizeHigh`, only the low 32 bits are
// returned.
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh) {
  const std::shared_ptr<OpenFile> open = FindFile(file);
  if (!open) return INVALID_FILE_SIZE;
  struct stat st;
  if (::fstat(open->fd.Get(), &st) != 0) {
    FailWithErrno();
    return INVALID_FILE_SIZE;
  }
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (sizeHigh != nullptr) *sizeHigh = static_cast<DWORD>(size >> 32);
  SetLastError(NO_ERROR);
  return static_cast<DWORD>(size & 0xFFFFFFFF);
}

BOOL FlushFileBuffers(HANDLE file) {
  const std::shared_ptr<OpenFile> open = FindFile(file);
  if (!open) return FALSE;
  // Through FailIo, an EBADF from fsync becomes access denied.
  return ::fsync(open->fd.Get()) == 0 ? TRUE : FailIo();
}

BOOL CloseHandle(HANDLE handle) {
  // Removes any kind of object in the file handle table, not only files.
  return FileHandles().Remove<HandleObject>(handle) ? TRUE : Fail(ERROR_INVALID_HANDLE);
}

// lstat examines a symbolic link itself, so a link is removed even when its target is read-only.
// Directories are refused with access denied rather than an unlink error.
BOOL DeleteFileW(LPCWSTR path) {
  const std::optional<std::string> native = NativePath(path);
  if (!native) return FALSE;
  struct stat st;
  if (::lstat(native->c_str(), &st) != 0) return FailWithErrno(*native);
  if (S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && IsReadOnlyFile(st))) return Fail(ERROR_ACCESS_DENIED);
  return ::unlink(native->c_str()) == 0 ? TRUE : FailWithErrno(*native);
}

BOOL MoveFileW(LPCWSTR from, LPCWSTR to) { return MoveFileExW(from, to, 0); }

// Only MOVEFILE_REPLACE_EXISTING and MOVEFILE_WRITE_THROUGH are acted on. The lstat of the target
// gives the same refusals as DeleteFileW when replacing.
BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
  const std::optional<std::string> source = NativePath(from);
  if (!source) return FALSE;
  const std::optional<std::string> target = NativePath(to);
  if (!target) return FALSE;
  struct stat st;
  const bool targetExists = ::lstat(target->c_str(), &st) == 0;
  if (targetExists && (flags & MOVEFILE_REPLACE_EXISTING) == 0) return Fail(ERROR_ALREADY_EXISTS);
  if (targetExists && (S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && IsReadOnlyFile(st)))) {
    return Fail(ERROR_ACCESS_DENIED);
  }
  // Without replacing, RENAME_NOREPLACE closes the gap between the check and the rename; file
  // systems that lack it keep the check alone.
  const bool moved = (flags & MOVEFILE_REPLACE_EXISTING) != 0
                         ? ::rename(source->c_str(), target->c_str()) == 0
                         : ::renameat2(AT_FDCWD, source->c_str(), AT_FDCWD, target->c_str(), RENAME_NOREPLACE) == 0 ||
                               (errno == EINVAL && ::rename(source->c_str(), target->c_str()) == 0);
  // EEXIST means the target appeared after the check and RENAME_NOREPLACE caught it.
  if (!moved) return errno == EEXIST ? Fail(ERROR_ALREADY_EXISTS) : FailWithErrno(*source);
  if ((flags & MOVEFILE_WRITE_THROUGH) != 0) {
    const std::size_t slash = target->find_last_of('/');
    // The parent folder of "a/b" is "a", of "/b" is "/", and of "b" is "."; syncing that folder
    // makes the new directory entry durable.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target->substr(0, slash);
    const UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir || ::fsync(dir.Get()) != 0) return FailWithErrno();
  }
  return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR path, LPVOID) {
  const std::optional<std::string> native = NativePath(path);
  if (!native) return FALSE;
  // The 0777 mode is narrowed by the process umask.
  return ::mkdir(native->c_str(), 0777) == 0 ? TRUE : FailWithErrno(*native);
}
