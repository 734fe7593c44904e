#include "document/CacheFile.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "document/SourceErrors.h"
#include "layout/MyString.h"
#include "platform/file.h"

namespace {

constexpr int kHeaderSize = 56;
constexpr int kBody200Size = 28;
constexpr int kBody210Size = 108;
constexpr const WCHAR kCacheSuffix[] = u".fpc";
constexpr const WCHAR kTempSuffix[] = u".tmp";

void PutInt(std::vector<BYTE>& out, std::size_t at, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<BYTE>(bits >> (8 * i));
}

std::int32_t GetInt(const BYTE* in) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(in[i]) << (8 * i);
  return static_cast<std::int32_t>(bits);
}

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

bool WriteAll(HANDLE file, const BYTE* data, std::size_t size) {
  DWORD written = 0;
  return WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) && written == size;
}

bool ReadExactly(HANDLE file, BYTE* data, std::size_t size) {
  DWORD read = 0;
  return ReadFile(file, data, static_cast<DWORD>(size), &read, nullptr) && read == size;
}

std::vector<BYTE> BuildHeaderAndBody(std::int32_t version, const CacheFileFields& fields, std::int32_t mapLength) {
  const bool pdf = version == kCacheVersionPdf;
  std::vector<BYTE> out(kHeaderSize + (pdf ? kBody210Size : kBody200Size), 0);
  PutInt(out, 0, 1);
  PutInt(out, 4, version);
  PutInt(out, 8, version);
  PutInt(out, 12, pdf ? 1 : 0);
  PutInt(out, 56, fields.showPage);
  PutInt(out, 60, fields.ignoreLineBreaks);
  if (pdf) {
    PutInt(out, 64, fields.currentPage);
    PutInt(out, 68, mapLength);
    PutInt(out, 72, fields.font.lfHeight);
    PutInt(out, 76, fields.font.lfWeight);
    PutInt(out, 80, fields.font.lfItalic);
    PutInt(out, 84, fields.font.lfUnderline);
    PutInt(out, 88, fields.font.lfQuality);
    for (int i = 0; i < LF_FACESIZE; ++i) {
      out[92 + 2 * i] = static_cast<BYTE>(fields.font.lfFaceName[i] & 0xFF);
      out[93 + 2 * i] = static_cast<BYTE>(fields.font.lfFaceName[i] >> 8);
    }
  } else {
    PutInt(out, 64, fields.font.lfWidth);
    PutInt(out, 68, fields.font.lfHeight);
    PutInt(out, 72, fields.font.lfWeight);
    PutInt(out, 76, fields.currentPage);
    PutInt(out, 80, mapLength);
  }
  return out;
}

std::vector<BYTE> BuildMap(const CCacheOfPos& map) {
  std::vector<BYTE> out(static_cast<std::size_t>(map.count) * 4);
  for (std::int32_t i = 0; i < map.count; ++i) PutInt(out, static_cast<std::size_t>(i) * 4, map.storage[i]);
  return out;
}

// Reads the page map of `length` integers that follows a body.
int ReadMap(HANDLE file, std::int32_t length, CCacheOfPos& map) {
  if (length < 0) return kBadCacheFile;
  std::vector<BYTE> raw(static_cast<std::size_t>(length) * 4);
  if (!ReadExactly(file, raw.data(), raw.size())) return kBadCacheFile;
  if (map.Allocate(length) != 0) return kBadCacheFile;
  for (std::int32_t i = 0; i < length; ++i) map.storage[i] = GetInt(raw.data() + static_cast<std::size_t>(i) * 4);
  return 0;
}

}  // namespace

namespace {

int LoadBody200(HANDLE file, DocumentKind kind, CacheFileFields& fields, CCacheOfPos& map) {
  std::array<BYTE, kBody200Size> body{};
  if (!ReadExactly(file, body.data(), body.size())) return kBadCacheFile;
  fields.font = LOGFONTW{};
  fields.showPage = GetInt(&body[0]);
  fields.ignoreLineBreaks = GetInt(&body[4]);
  fields.font.lfWidth = GetInt(&body[8]);
  fields.font.lfHeight = GetInt(&body[12]);
  fields.font.lfWeight = GetInt(&body[16]);
  fields.currentPage = GetInt(&body[20]);
  if (kind == DocumentKind::Pdf) fields.font.lfQuality = 6;
  map.layout = kind == DocumentKind::Pdf ? 1 : 0;
  return ReadMap(file, GetInt(&body[24]), map);
}

int LoadBody210(HANDLE file, CacheFileFields& fields, CCacheOfPos& map) {
  std::array<BYTE, kBody210Size> body{};
  if (!ReadExactly(file, body.data(), body.size())) return kBadCacheFile;
  fields.font = LOGFONTW{};
  fields.showPage = GetInt(&body[0]);
  fields.ignoreLineBreaks = GetInt(&body[4]);
  fields.currentPage = GetInt(&body[8]);
  const std::int32_t mapLength = GetInt(&body[12]);
  fields.font.lfHeight = GetInt(&body[16]);
  fields.font.lfWeight = GetInt(&body[20]);
  fields.font.lfItalic = static_cast<BYTE>(GetInt(&body[24]));
  fields.font.lfUnderline = static_cast<BYTE>(GetInt(&body[28]));
  fields.font.lfQuality = static_cast<BYTE>(GetInt(&body[32]));
  for (int i = 0; i < LF_FACESIZE; ++i) {
    fields.font.lfFaceName[i] = static_cast<WCHAR>(body[36 + 2 * i] | (body[37 + 2 * i] << 8));
  }
  // The name is kept terminated whatever the file holds.
  fields.font.lfFaceName[LF_FACESIZE - 1] = u'\0';
  map.layout = 1;
  return ReadMap(file, mapLength, map);
}

}  // namespace

WCHAR* MakeCachePath(const char* documentPath) {
  WCHAR* path = NarrowToWide(4, documentPath, -1);
  if (path == nullptr) return nullptr;
  std::u16string_view existing(path);
  std::memcpy(path + existing.size(), kCacheSuffix, sizeof(kCacheSuffix));
  return path;
}

int WriteCacheFile(const WCHAR* path, std::int32_t version, const CacheFileFields& fields, const CCacheOfPos& map) {
  const std::u16string target(path);
  const std::u16string temporary = target + kTempSuffix;
  const std::vector<BYTE> head = BuildHeaderAndBody(version, fields, map.count);
  const std::vector<BYTE> entries = BuildMap(map);
  {
    FileHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen()) return kFileNotOpened;
    const bool written = WriteAll(file.Get(), head.data(), head.size()) &&
                         WriteAll(file.Get(), entries.data(), entries.size()) && FlushFileBuffers(file.Get());
    if (!file.Close() || !written) {
      DeleteFileW(temporary.c_str());
      return kCacheNotWritten;
    }
  }
  if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileW(temporary.c_str());
    return kFileNotOpened;
  }
  return 0;
}

int ReadCacheFile(const WCHAR* path, DocumentKind kind, std::int32_t newestVersion, CacheFileFields& fields,
                  CCacheOfPos& map, std::int32_t& loadedVersion) {
  FileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsOpen()) return kFileNotOpened;
  if (GetFileSize(file.Get(), nullptr) == INVALID_FILE_SIZE) return kFileSizeUnknown;

  std::array<BYTE, kHeaderSize> header{};
  if (!ReadExactly(file.Get(), header.data(), header.size())) return kBadCacheFile;
  const std::int32_t marker = GetInt(&header[0]);
  const std::int32_t oldest = GetInt(&header[4]);
  const std::int32_t version = GetInt(&header[8]);
  const std::int32_t fileKind = GetInt(&header[12]);
  if (marker != 1 || fileKind != static_cast<std::int32_t>(kind) || version > newestVersion) return kBadCacheFile;

  for (std::int32_t candidate = version; candidate >= oldest; --candidate) {
    int result = 1;
    if (candidate == kCacheVersionPdf && kind == DocumentKind::Pdf) {
      result = LoadBody210(file.Get(), fields, map);
    } else if (candidate == kCacheVersionText) {
      result = LoadBody200(file.Get(), kind, fields, map);
    }
    if (result == 0) {
      loadedVersion = candidate;
      return 0;
    }
  }
  return kNoCacheVersion;
}
