// Listing a folder with a name pattern: '*' matches any run of characters, '?' one character,
// without regard to case as on the device. The listing is taken whole when the search starts and
// comes sorted by name.
#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>
#include <vector>

#include "FileErrors.h"
#include "FileHandles.h"
#include "FileInfo.h"
#include "FileText.h"
#include "platform/file.h"

namespace {

// Lets the folder close on every return path out of FindFirstFileW.
struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using UniqueDir = std::unique_ptr<DIR, DirCloser>;

// Both texts already folded.
bool Matches(std::u16string_view pattern, std::u16string_view name) {
  // Walks both texts once, going back to the last '*' on a mismatch. For "*.txt" against "a.txt"
  // the '*' first takes nothing, '.' fails on 'a', the '*' takes "a" and the rest matches.
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::u16string_view::npos;  // pattern position after the last '*'
  std::size_t starName = 0;                      // name position that '*' has reached
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      star = ++p;
      starName = n;
    } else if (star != std::u16string_view::npos) {
      p = star;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

// As on the device, a final ".*" also matches names without an extension ("*.*" lists all).
bool MatchesPattern(std::u16string_view pattern, std::u16string_view name) {
  if (Matches(pattern, name)) return true;
  // "readme" fails "*.*" but matches its "*".
  return pattern.ends_with(u".*") && Matches(pattern.substr(0, pattern.size() - 2), name);
}

WIN32_FIND_DATAW FindData(const std::u16string& name, const FileInfo& info) {
  WIN32_FIND_DATAW data{};
  data.dwFileAttributes = info.attributes;
  data.ftCreationTime = info.creationTime;
  data.ftLastAccessTime = info.lastAccessTime;
  data.ftLastWriteTime = info.lastWriteTime;
  data.nFileSizeHigh = static_cast<DWORD>(info.size >> 32);
  data.nFileSizeLow = static_cast<DWORD>(info.size & 0xFFFFFFFF);
  // Copied without a terminator; the entry was zero-filled and longer names are skipped, so
  // cFileName stays terminated.
  name.copy(data.cFileName, name.size());
  return data;
}

}  // namespace

HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data) {
  // A null pattern is handled like an empty one, which fails with ERROR_PATH_NOT_FOUND.
  const std::u16string_view whole = pattern != nullptr ? pattern : u"";
  if (data == nullptr) {
    Fail(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  if (whole.empty()) {
    Fail(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  const std::size_t slash = whole.rfind(u'/');
  const std::u16string_view folder = slash == std::u16string_view::npos ? u"."
                                     : slash == 0                       ? u"/"
                                                                        : whole.substr(0, slash);
  const std::u16string namePattern = FoldCase(whole.substr(slash + 1));
  const std::optional<std::string> nativeFolder = NativeFromWide(folder);
  if (!nativeFolder) {
    Fail(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  UniqueDir dir(::opendir(nativeFolder->c_str()));
  if (!dir) {
    // A folder that is missing or not a folder is reported as ERROR_PATH_NOT_FOUND.
    Fail(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }

  std::vector<std::pair<std::u16string, WIN32_FIND_DATAW>> found;  // folded name, entry
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view native = entry->d_name;
    if (native == "." || native == "..") continue;
    // A name that is not UTF-8 could not be opened through the device's paths either.
    const std::optional<std::u16string> name = WideFromNative(native);
    if (!name || name->size() >= MAX_PATH) continue;
    std::u16string folded = FoldCase(*name);
    if (!MatchesPattern(namePattern, folded)) continue;
    // Entries whose information cannot be read, such as a link to nothing, are left out.
    const std::optional<FileInfo> info = ReadFileInfo(*nativeFolder + "/" + std::string(native));
    if (!info) continue;
    found.emplace_back(std::move(folded), FindData(*name, *info));
  }
  // No match gives ERROR_FILE_NOT_FOUND and no handle.
  if (found.empty()) {
    Fail(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // Ordered by folded name, ties broken by the name as stored, so "A.txt" and "a.txt" come in the
  // same order on every search.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first
                              : std::u16string_view(a.second.cFileName) < std::u16string_view(b.second.cFileName);
  });
  std::vector<WIN32_FIND_DATAW> entries;
  entries.reserve(found.size());
  for (auto& [folded, entry] : found) entries.push_back(entry);
  *data = entries.front();
  return FileHandles().Add(std::make_shared<FileSearch>(std::move(entries)));
}

BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data) {
  const std::shared_ptr<FileSearch> search = FileHandles().Find<FileSearch>(find);
  if (!search) return Fail(ERROR_INVALID_HANDLE);
  if (data == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  // The atomic step gives each caller sharing a handle a different entry; the count keeps rising
  // past the end, and each later call fails with ERROR_NO_MORE_FILES.
  const std::size_t index = search->next.fetch_add(1);
  if (index >= search->entries.size()) return Fail(ERROR_NO_MORE_FILES);
  *data = search->entries[index];
  return TRUE;
}

// Only a search handle is closed here; a handle of an open file is refused with
// ERROR_INVALID_HANDLE.
BOOL FindClose(HANDLE find) { return FileHandles().Remove<FileSearch>(find) ? TRUE : Fail(ERROR_INVALID_HANDLE); }
