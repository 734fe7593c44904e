#include "document/CacheFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "document/DocumentFile.h"
#include "document/SourceErrors.h"
#include "layout/MyString.h"
#include "platform/codepage.h"
#include "platform/file.h"

namespace {

constexpr const WCHAR kCacheSuffix[] = u".fpc";
constexpr const WCHAR kTempSuffix[] = u".tmp";
// Room for the digest, the suffix and a long folder name within a file name of 255 bytes.
constexpr std::size_t kFallbackNameBytes = 100;

// Closes a file handle when it goes out of scope.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() { Close(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }
  bool Close() {
    if (!IsOpen()) return true;
    const bool closed = CloseHandle(handle_) != FALSE;
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

// Closes a POSIX descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  bool IsOpen() const { return fd_ >= 0; }
  int Get() const { return fd_; }

 private:
  int fd_;
};

bool WriteAll(HANDLE file, const BYTE* data, std::size_t size) {
  DWORD written = 0;
  return WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) && written == size;
}

std::u16string WideOf(std::string_view native) {
  const int length = static_cast<int>(native.size());
  const int size = MultiByteToWideChar(CP_UTF8, 0, native.data(), length, nullptr, 0);
  if (size <= 0) return {};
  std::u16string wide(static_cast<std::size_t>(size), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, native.data(), length, wide.data(), size);
  return wide;
}

std::optional<std::int64_t> ModificationTime(const std::u16string& path) {
  const std::optional<std::string> native = NativeOf(path);
  struct stat st;
  if (!native || ::stat(native->c_str(), &st) != 0) return std::nullopt;
  return std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
}

std::optional<std::string> CacheHome() {
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && *xdg == '/') return std::string(xdg);
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') return std::string(home) + "/.cache";
  return std::nullopt;
}

// The longest prefix of at most `limit` bytes that does not cut a UTF-8 sequence.
std::size_t Utf8Prefix(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<BYTE>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

void SyncFolderOf(const std::u16string& path) {
  const std::optional<std::string> native = NativeOf(path);
  if (!native) return;
  const std::size_t slash = native->find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : native->substr(0, slash);
  const Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.IsOpen()) ::fsync(dir.Get());
}

}  // namespace

std::optional<DocumentFacts> ReadDocumentFacts(const char* documentPath) {
  const std::optional<std::string> native = NativeOf(NarrowToWide(documentPath, -1));
  struct stat st;
  if (!native || ::stat(native->c_str(), &st) != 0) return std::nullopt;
  return DocumentFacts{S_ISREG(st.st_mode), static_cast<std::int64_t>(st.st_size),
                       std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec};
}

std::u16string MakeCachePath(const char* documentPath) {
  const std::u16string document = NarrowToWide(documentPath, -1);
  return document.empty() ? document : document + kCacheSuffix;
}

std::optional<std::string> UserCacheFolder() {
  const std::optional<std::string> home = CacheHome();
  if (!home) return std::nullopt;
  return *home + "/folian";
}

std::optional<std::u16string> FallbackCachePath(const char* documentPath) {
  const std::optional<std::string> folder = UserCacheFolder();
  if (!folder) return std::nullopt;
  return CachePathInFolder(*folder, documentPath);
}

std::optional<std::u16string> CachePathInFolder(const std::string& folder, const char* documentPath) {
  const std::optional<std::string> native = NativeOf(NarrowToWide(documentPath, -1));
  if (folder.empty() || !native) return std::nullopt;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(*native, error).lexically_normal();
  if (error) return std::nullopt;
  const std::string name = absolute.filename().string();
  char digest[17];
  std::snprintf(digest, sizeof(digest), "%016llx", static_cast<unsigned long long>(Fnv1a64(absolute.string())));
  const std::u16string path =
      WideOf(folder + "/" + digest + "-" + name.substr(0, Utf8Prefix(name, kFallbackNameBytes)) + ".fpc");
  if (path.empty()) return std::nullopt;
  return path;
}

bool MakeFallbackFolder(const std::u16string& cachePath) {
  const std::optional<std::string> native = NativeOf(cachePath);
  if (!native) return false;
  const std::string folder = native->substr(0, native->find_last_of('/'));
  // Each missing folder on the way is made private to the user; existing ones are left alone.
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    ::mkdir(folder.substr(0, slash).c_str(), 0700);
    if (slash == std::string::npos) break;
  }
  struct stat st;
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::u16string> CacheFilesToRead(const char* documentPath, const CachePlace& place) {
  std::vector<std::u16string> paths;
  if (place.mode == CacheMode::None) return paths;
  if (place.mode == CacheMode::Folder) {
    if (const std::optional<std::u16string> path = CachePathInFolder(place.folder, documentPath))
      paths.push_back(*path);
    return paths;
  }
  const std::u16string beside = MakeCachePath(documentPath);
  if (!beside.empty()) paths.push_back(beside);
  if (const std::optional<std::u16string> fallback = FallbackCachePath(documentPath)) {
    const std::optional<std::int64_t> fallbackTime = ModificationTime(*fallback);
    const std::optional<std::int64_t> besideTime = ModificationTime(beside);
    const bool newer = fallbackTime && besideTime && *fallbackTime > *besideTime;
    paths.insert(newer ? paths.begin() : paths.end(), *fallback);
  }
  return paths;
}

int WriteCacheFile(const WCHAR* path, std::int32_t version, const CacheFileFields& fields, const CCacheOfPos& map) {
  const std::u16string target(path);
  const std::u16string temporary = target + kTempSuffix;
  const DocumentKind kind =
      version == kCacheVersionPdf || version == kCacheVersionPdfPlace ? DocumentKind::Pdf : DocumentKind::Text;
  const std::vector<BYTE> bytes = BuildCacheFile(kind, version, fields, map);
  const std::size_t headSize = bytes.size() - static_cast<std::size_t>(map.count) * 4;
  // A temporary file left by a crash goes first. The new one must then be new: a link put in its
  // place is never followed, and a folder or read-only file there makes the write fail.
  DeleteFileW(temporary.c_str());
  {
    FileHandle file(
        CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen()) return kFileNotOpened;
    const bool written = WriteAll(file.Get(), bytes.data(), headSize) &&
                         WriteAll(file.Get(), bytes.data() + headSize, bytes.size() - headSize) &&
                         FlushFileBuffers(file.Get());
    if (!file.Close() || !written) {
      // A full disk or the file-size limit: the reading place is not kept, which the user should
      // be able to learn; a folder that takes no file (kFileNotOpened) is the usual case, not told.
      const int error = errno;
      DeleteFileW(temporary.c_str());
      std::fprintf(stderr, "folian: cache file %s cannot be written: %s\n", NativeOf(target).value_or("?").c_str(),
                   std::strerror(error));
      return kWriteFailed;
    }
  }
  if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileW(temporary.c_str());
    return kFileNotOpened;
  }
  // The rename is done; syncing the folder makes it last through a power loss, and a folder that
  // refuses the sync still holds the whole new file.
  SyncFolderOf(target);
  return 0;
}

int ReadCacheFile(const WCHAR* path, DocumentKind kind, std::int32_t newestVersion, CacheFileFields& fields,
                  CCacheOfPos& map, std::int32_t& loadedVersion) {
  const std::optional<std::string> native =
      NativeOf(path != nullptr ? std::u16string_view(path) : std::u16string_view());
  if (!native) return kFileNotOpened;
  // Only a regular file is read, and it is opened without waiting: a pipe or a device put in the
  // cache file's place never stalls the opening of a document.
  struct stat st;
  if (::stat(native->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return kFileNotOpened;
  const Descriptor file(::open(native->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file.IsOpen()) return kFileNotOpened;
  if (::fstat(file.Get(), &st) != 0) return kFileSizeUnknown;
  if (!S_ISREG(st.st_mode)) return kFileNotOpened;
  if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > kMaxCacheFileBytes) return kNoUsableFile;
  std::vector<BYTE> bytes(static_cast<std::size_t>(st.st_size));
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t n = ::read(file.Get(), bytes.data() + filled, bytes.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    filled += static_cast<std::size_t>(n);
  }
  // A file that shrank while it was read is parsed as far as it goes.
  bytes.resize(filled);
  return ParseCacheFile(bytes, kind, newestVersion, fields, map, loadedVersion);
}

int WriteCacheFileOf(const char* documentPath, const CachePlace& place, std::int32_t version,
                     const CacheFileFields& fields, const CCacheOfPos& map) {
  if (place.mode == CacheMode::None) return 0;
  if (place.mode == CacheMode::Folder) {
    const std::optional<std::u16string> path = CachePathInFolder(place.folder, documentPath);
    if (!path || !MakeFallbackFolder(*path)) return kFileNotOpened;
    return WriteCacheFile(path->c_str(), version, fields, map);
  }
  const std::u16string beside = MakeCachePath(documentPath);
  const std::optional<std::u16string> fallback = FallbackCachePath(documentPath);
  const int result = beside.empty() ? kFileNotOpened : WriteCacheFile(beside.c_str(), version, fields, map);
  if (!fallback) return result;
  if (result == 0) {
    // A copy written while nothing could be written beside the document is outdated now.
    DeleteFileW(fallback->c_str());
    return 0;
  }
  if (!MakeFallbackFolder(*fallback)) return result;
  return WriteCacheFile(fallback->c_str(), version, fields, map);
}
