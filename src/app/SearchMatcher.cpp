#include "app/SearchMatcher.h"

#include <algorithm>

#include "document/TextBufor.h"
#include "layout/MyString.h"

CSearchMatcher::CSearchMatcher(std::u16string_view wanted, bool matchCase) : wanted_(wanted), matchCase_(matchCase) {
  bytewise_ = !wanted.empty() && std::all_of(wanted.begin(), wanted.end(), [](char16_t c) { return c < 0x80; });
  for (std::size_t b = 0; b < fold_.size(); ++b) {
    const bool upper = b >= 'A' && b <= 'Z';
    fold_[b] = static_cast<unsigned char>(upper && !matchCase ? b - 'A' + 'a' : b);
  }
  if (!bytewise_) return;
  // The search text is compared lower-cased when case does not matter, so an upper-case letter
  // left in it (LowerWide lowers them all) could match nothing: it is kept as it is, and the
  // folded bytes it is compared with never equal it.
  needle_.reserve(wanted.size());
  for (char16_t c : wanted) needle_.push_back(static_cast<char>(c));
  const std::size_t n = needle_.size();
  shift_.fill(n);
  for (std::size_t i = 0; i + 1 < n; ++i) shift_[static_cast<unsigned char>(needle_[i])] = n - 1 - i;
}

std::size_t CSearchMatcher::Find(std::string_view bytes, std::size_t from) const {
  const std::size_t n = needle_.size();
  if (!bytewise_ || n == 0 || bytes.size() < n) return std::string_view::npos;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* needle = reinterpret_cast<const unsigned char*>(needle_.data());
  const std::size_t last = n - 1;
  const unsigned char lastByte = needle[last];
  const std::size_t stop = bytes.size() - n;
  for (std::size_t i = from; i <= stop;) {
    const unsigned char c = fold_[data[i + last]];
    if (c == lastByte) {
      std::size_t k = 0;
      while (k < last && fold_[data[i + k]] == needle[k]) ++k;
      if (k == last) return i;
    }
    i += shift_[c];
  }
  return std::string_view::npos;
}

bool CSearchMatcher::ScreenMatches(std::string_view bytes) const {
  if (bytewise_) return Find(bytes) != std::string_view::npos;
  CTextBufor text;
  if (!bytes.empty() && text.Reserve(static_cast<int>(bytes.size()), true) == 0) return false;
  if (!bytes.empty()) {
    std::copy(bytes.begin(), bytes.end(), text.Data());
    text.SetLength(static_cast<int>(bytes.size()));
  }
  return ScreenMatches(text);
}

bool CSearchMatcher::ScreenMatches(CTextBufor& text) const {
  if (bytewise_) return Find(std::string_view(text.Text() != nullptr ? text.Text() : "", static_cast<std::size_t>(text.Length()))) !=
                        std::string_view::npos;
  // The rule itself: the narrow text lower-cased, then its wide copy, compared over its whole
  // length (it may hold NUL characters).
  if (!matchCase_ && text.Data() != nullptr) LowerNarrow(text.Data(), text.Length());
  const WCHAR* wide = text.GetWide();
  if (wide == nullptr) return false;
  return std::u16string_view(wide, static_cast<std::size_t>(text.WideLength())).find(wanted_) != std::u16string_view::npos;
}
