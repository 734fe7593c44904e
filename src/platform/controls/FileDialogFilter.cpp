// The filter pairs of a file dialog request.
#include <algorithm>
#include <string_view>

#include "platform/filedialog.h"

std::vector<FileFilter> FileFiltersOf(LPCWSTR filter) {
  std::vector<FileFilter> pairs;
  if (filter == nullptr) return pairs;
  while (*filter != u'\0') {
    FileFilter pair;
    pair.name = filter;
    filter += pair.name.size() + 1;
    const std::u16string_view patterns = filter;
    for (std::size_t start = 0; start < patterns.size();) {
      // find gives npos when no ';' is left, so min caps the piece at the end of the string;
      // pieces with no length, as from ";;", are skipped.
      const std::size_t end = std::min(patterns.find(u';', start), patterns.size());
      if (end > start) pair.patterns.emplace_back(patterns.substr(start, end - start));
      start = end + 1;
    }
    pairs.push_back(std::move(pair));
    // An empty pattern string means its terminator is the list's terminator, so the walk must stop
    // here and not step past it.
    if (patterns.empty()) break;
    filter += patterns.size() + 1;
  }
  return pairs;
}

FileFilter SelectedFileFilter(const OPENFILENAMEW& request) {
  std::vector<FileFilter> pairs = FileFiltersOf(request.lpstrFilter);
  if (pairs.empty()) return {};
  // nFilterIndex counts from 1; zero or an index past the last pair falls back to the first pair.
  const DWORD index = request.nFilterIndex >= 1 && request.nFilterIndex <= pairs.size() ? request.nFilterIndex : 1;
  return std::move(pairs[index - 1]);
}
