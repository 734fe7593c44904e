// The entries of one folder as the Select dialog shows them: sub-folders first, then the
// documents that match the selected type, in the chosen order. Hidden entries (the HIDDEN
// attribute, or a name that begins with a dot) and the viewer's cache files (".fpc", whatever the
// type) are left out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

enum class SortOrder { Name, Date, Size, Type };

struct FolderEntry {
  std::u16string name;
  bool folder = false;
  std::uint64_t size = 0;
  std::uint64_t written = 0;  // last write time, 100-nanosecond intervals
  int nameRank = 0;           // place in name order, which breaks every other tie
};

class FolderListing {
 public:
  // Reads `folder`, keeping the documents that match one of `patterns` ('*' and '?' as the
  // device's file search takes them; no patterns keeps every document). False when `folder` is
  // not a folder; the listing is then empty.
  bool Load(std::u16string_view folder, const std::vector<std::u16string>& patterns);
  // Folders stay first in every order: by name without regard to case, numbers in names by their
  // value ("Chapter 2" before "Chapter 10"); by date, newest first; by
  // size, smallest first; by type (the extension), then name. Folders have no size or type and
  // keep their name order then.
  void Sort(SortOrder order);

  const std::vector<FolderEntry>& Entries() const { return entries_; }
  // The row of the entry called `name`, or -1.
  int Find(std::u16string_view name) const;

 private:
  std::vector<FolderEntry> entries_;
};

// `folder` and `name` joined with '/'.
std::u16string JoinPath(std::u16string_view folder, std::u16string_view name);
// The folder that holds `path` ("/" for the root and for names without a folder).
std::u16string ParentFolder(std::u16string_view path);
// Whether `path` names an existing folder.
bool IsFolder(std::u16string_view path);
// Calls `visit` with every entry of `folder` whose name matches `pattern`, in name order.
void ForEachEntry(std::u16string_view folder, std::u16string_view pattern,
                  const std::function<void(const WIN32_FIND_DATAW&)>& visit);
