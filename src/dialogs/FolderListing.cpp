/*
 * Lists one folder for the Select dialog. Load makes two passes of the device's file search: first
 * one pass per pattern to collect the matching names, then a pass over "*" that keeps visible
 * folders and those matching documents, recording size and last write time. RankNames then gives
 * each entry its place in name order, and Sort orders the entries by a key whose last part is that
 * place, so ties in every order fall back to name order. Find, Entries and the path helpers read
 * the result or stand alone.
 */
#include "dialogs/FolderListing.h"

#include <unicode/coll.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <set>
#include <tuple>

namespace {

// Closes a search of the device's file calls.
class FileSearch {
 public:
  // The constructor already fills `data` with the first match when there is one; Next fills it
  // with each later one.
  FileSearch(const std::u16string& pattern, WIN32_FIND_DATAW* data) : handle_(FindFirstFileW(pattern.c_str(), data)) {}
  ~FileSearch() {
    if (Found()) FindClose(handle_);
  }
  FileSearch(const FileSearch&) = delete;
  FileSearch& operator=(const FileSearch&) = delete;
  bool Found() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool Next(WIN32_FIND_DATAW* data) const { return FindNextFileW(handle_, data) != FALSE; }

 private:
  HANDLE handle_;
};

// A leading dot also drops the "." and ".." entries that the search lists.
bool IsHidden(const WIN32_FIND_DATAW& data) {
  return (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) || data.cFileName[0] == u'.';
}

// For example, high 1 and low 5 give 4294967301.
std::uint64_t Combine(DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; }

// The extension, folded to lower case as far as ASCII goes; empty for a leading dot alone.
std::u16string ExtensionOf(const std::u16string& name) {
  // The last dot counts, so "a.tar.GZ" gives "gz"; a name ending in a dot gives an empty
  // extension.
  const std::size_t dot = name.rfind(u'.');
  if (dot == std::u16string::npos || dot == 0) return {};
  std::u16string extension = name.substr(dot + 1);
  for (char16_t& c : extension) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + (u'a' - u'A'));
  }
  return extension;
}

// Ranks the entries' names as readers order them: without regard to case, and with the digits in
// a name taken as numbers ("Chapter 2" before "Chapter 10"). ICU's root collation, so that the
// order is the same whatever the locale; names it cannot tell apart keep the order they came in.
void RankNames(std::vector<FolderEntry>& entries) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getRoot(), status));
  if (U_SUCCESS(status)) {
    // Secondary strength ignores case differences but keeps accent differences.
    collator->setStrength(icu::Collator::SECONDARY);
    collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
  }
  // When the collator cannot be made, nameRank keeps the load order that Load gave it.
  if (U_FAILURE(status)) return;
  std::vector<std::size_t> order(entries.size());
  std::iota(order.begin(), order.end(), 0);
  // Sorting indices keeps the entries in place; the stable sort lets equal names keep their load
  // order, so every rank stays distinct.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    UErrorCode compared = U_ZERO_ERROR;
    const std::u16string& left = entries[a].name;
    const std::u16string& right = entries[b].name;
    return collator->compare(left.data(), static_cast<int32_t>(left.size()), right.data(),
                             static_cast<int32_t>(right.size()), compared) == UCOL_LESS;
  });
  for (std::size_t rank = 0; rank < order.size(); ++rank) entries[order[rank]].nameRank = static_cast<int>(rank);
}

// The viewer's pagination cache files lie beside the documents, but are never documents.
bool IsCacheFile(const WIN32_FIND_DATAW& data) {
  // A folder called "x.fpc" is kept; the extension is lowered first, so "X.FPC" is dropped too.
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && ExtensionOf(data.cFileName) == u"fpc";
}

}  // namespace

std::u16string JoinPath(std::u16string_view folder, std::u16string_view name) {
  std::u16string path(folder);
  // An empty folder gives "/name"; "a/" gives "a/name" with no doubled slash.
  if (path.empty() || path.back() != u'/') path += u'/';
  path += name;
  return path;
}

std::u16string ParentFolder(std::u16string_view path) {
  while (path.size() > 1 && path.back() == u'/') path.remove_suffix(1);
  // Trailing slashes go first, so "/a/b/" gives "/a", "/a" gives "/" and "name" gives "/".
  const std::size_t slash = path.rfind(u'/');
  if (slash == std::u16string_view::npos || slash == 0) return u"/";
  return std::u16string(path.substr(0, slash));
}

bool IsFolder(std::u16string_view path) {
  // The copy supplies the terminator that c_str needs and a view may lack.
  const std::u16string text(path);
  const DWORD attributes = GetFileAttributesW(text.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void ForEachEntry(std::u16string_view folder, std::u16string_view pattern,
                  const std::function<void(const WIN32_FIND_DATAW&)>& visit) {
  WIN32_FIND_DATAW data{};
  FileSearch search(JoinPath(folder, pattern), &data);
  if (!search.Found()) return;
  do {
    visit(data);
  } while (search.Next(&data));
}

// Clearing first means a false result leaves the listing empty.
bool FolderListing::Load(std::u16string_view folder, const std::vector<std::u16string>& patterns) {
  entries_.clear();
  if (!IsFolder(folder)) return false;
  std::set<std::u16string> matching;
  for (const std::u16string& pattern : patterns) {
    ForEachEntry(folder, pattern, [&](const WIN32_FIND_DATAW& data) { matching.insert(data.cFileName); });
  }
  // The "*" pass lists folders whatever the patterns are; documents pass only if a pattern pass
  // saw their name.
  ForEachEntry(folder, u"*", [&](const WIN32_FIND_DATAW& data) {
    if (IsHidden(data) || IsCacheFile(data)) return;
    FolderEntry entry;
    entry.name = data.cFileName;
    entry.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (!entry.folder && !patterns.empty() && !matching.contains(entry.name)) return;
    entry.size = Combine(data.nFileSizeHigh, data.nFileSizeLow);
    entry.written = Combine(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime);
    // A provisional rank in load order, left in place if RankNames cannot rank.
    entry.nameRank = static_cast<int>(entries_.size());
    entries_.push_back(std::move(entry));
  });
  RankNames(entries_);
  Sort(SortOrder::Name);
  return true;
}

void FolderListing::Sort(SortOrder order) {
  // A sort key of (not folder, number, extension, nameRank); folders get 0 and an empty extension,
  // so only nameRank orders them.
  const auto key = [order](const FolderEntry& e) {
    // Smaller sorts first; folders are ordered by name alone.
    std::uint64_t number = 0;
    std::u16string text;
    if (!e.folder) {
      // Inverting the time puts newer first: written 20 gives a smaller key than written 10.
      if (order == SortOrder::Date) number = ~e.written;
      if (order == SortOrder::Size) number = e.size;
      if (order == SortOrder::Type) text = ExtensionOf(e.name);
    }
    return std::tuple(!e.folder, number, std::move(text), e.nameRank);
  };
  // nameRank is distinct for each entry, so no two keys are equal and the unstable sort still
  // gives one order.
  std::sort(entries_.begin(), entries_.end(),
            [&](const FolderEntry& a, const FolderEntry& b) { return key(a) < key(b); });
}

int FolderListing::Find(std::u16string_view name) const {
  // An exact, case-sensitive match; the first row that matches wins.
  for (std::size_t row = 0; row < entries_.size(); ++row) {
    if (entries_[row].name == name) return static_cast<int>(row);
  }
  return -1;
}
