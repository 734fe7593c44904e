#include "app/SearchMatcher.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "document/TextBufor.h"
#include "layout/MyString.h"

namespace {

// Whether any byte is beyond ASCII: only such bytes decode to characters beyond ASCII, and
// LowerNarrow makes none of an ASCII character.
bool HasByteBeyondAscii(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t at = 0;
#if defined(__SSE2__)
  for (; at + 16 <= bytes.size(); at += 16) {
    if (_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at))) != 0) return true;
  }
#endif
  for (; at < bytes.size(); ++at) {
    if (data[at] >= 0x80) return true;
  }
  return false;
}

}  // namespace

CSearchMatcher::CSearchMatcher(std::u16string_view wanted, bool matchCase) : wanted_(wanted), matchCase_(matchCase) {
  bytewise_ = !wanted.empty() && std::all_of(wanted.begin(), wanted.end(), [](char16_t c) { return c < 0x80; });
  for (std::size_t b = 0; b < fold_.size(); ++b) {
    const bool upper = b >= 'A' && b <= 'Z';
    fold_[b] = static_cast<unsigned char>(upper && !matchCase ? b - 'A' + 'a' : b);
  }
  if (!bytewise_) {
    std::size_t best = 0;
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < wanted.size();) {
      std::size_t end = i;
      while (end < wanted.size() && wanted[end] < 0x80) ++end;
      if (end - i > bestLength) {
        best = i;
        bestLength = end - i;
      }
      i = end + 1;
    }
    if (bestLength > 0) asciiRun_ = std::make_unique<CSearchMatcher>(wanted.substr(best, bestLength), matchCase);
    return;
  }
  // The search text is compared lower-cased when case does not matter, so an upper-case letter
  // left in it (LowerWide lowers them all) could match nothing: it is kept as it is, and the
  // folded bytes it is compared with never equal it.
  needle_.reserve(wanted.size());
  for (char16_t c : wanted) needle_.push_back(static_cast<char>(c));
  const auto maskOf = [matchCase](char c) -> unsigned char { return !matchCase && c >= 'a' && c <= 'z' ? 0x20 : 0; };
  firstMask_ = maskOf(needle_.front());
  lastMask_ = maskOf(needle_.back());
}

CSearchMatcher::~CSearchMatcher() = default;

void CSearchMatcher::ReadAsJoined(const RunningLines* runningLines) {
  joined_ = true;
  runningLines_ = runningLines != nullptr ? *runningLines : RunningLines{};
  const std::u16string_view wanted(wanted_);
  std::size_t best = 0;
  std::size_t bestLength = 0;
  for (std::size_t i = 0; i < wanted.size();) {
    std::size_t end = i;
    while (end < wanted.size() && wanted[end] != u' ' && wanted[end] != u'\t' && wanted[end] != u'-') ++end;
    const std::size_t stop = end < wanted.size() && wanted[end] == u'-' ? end + 1 : end;
    if (stop - i > bestLength) {
      best = i;
      bestLength = stop - i;
    }
    i = std::max(stop, end + 1);
  }
  if (bestLength > 0) piece_ = std::make_unique<CSearchMatcher>(wanted.substr(best, bestLength), matchCase_);
}

std::size_t CSearchMatcher::Find(std::string_view bytes, std::size_t from) const {
  const std::size_t n = needle_.size();
  if (!bytewise_ || n == 0 || bytes.size() < n || from > bytes.size() - n) return std::string_view::npos;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* needle = reinterpret_cast<const unsigned char*>(needle_.data());
  const std::size_t stop = bytes.size() - n;  // the last position a match may start at
  const auto matchesAt = [&](std::size_t at) {
    for (std::size_t k = 0; k < n; ++k) {
      if (fold_[data[at + k]] != needle[k]) return false;
    }
    return true;
  };
  std::size_t at = from;
#if defined(__SSE2__)
  // Sixteen positions at a time: a position is a candidate when its byte may be the first of the
  // needle and the byte n - 1 further may be its last; each candidate is then compared whole.
  const __m128i first = _mm_set1_epi8(static_cast<char>(needle[0]));
  const __m128i firstMask = _mm_set1_epi8(static_cast<char>(firstMask_));
  const __m128i last = _mm_set1_epi8(static_cast<char>(needle[n - 1]));
  const __m128i lastMask = _mm_set1_epi8(static_cast<char>(lastMask_));
  for (; at + 15 <= stop; at += 16) {
    const __m128i head = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at)), firstMask);
    const __m128i tail = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + n - 1)), lastMask);
    auto candidates = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(head, first), _mm_cmpeq_epi8(tail, last))));
    while (candidates != 0) {
      const std::size_t candidate = at + static_cast<std::size_t>(__builtin_ctz(candidates));
      if (matchesAt(candidate)) return candidate;
      candidates &= candidates - 1;
    }
  }
#endif
  for (; at <= stop; ++at) {
    if (matchesAt(at)) return at;
  }
  return std::string_view::npos;
}

namespace {

// A screen's bytes in a text buffer, for the comparisons that decode it; false when the buffer
// cannot be had.
bool CopyInto(std::string_view bytes, CTextBufor& text) {
  if (bytes.empty()) return true;
  if (text.Reserve(static_cast<int>(bytes.size()), true) == 0) return false;
  std::copy(bytes.begin(), bytes.end(), text.Data());
  text.SetLength(static_cast<int>(bytes.size()));
  return true;
}

}  // namespace

bool CSearchMatcher::ScreenMatches(std::string_view bytes) const {
  if (joined_) {
    if (piece_ && !piece_->ScreenMatches(bytes)) return false;
    CTextBufor text;
    return CopyInto(bytes, text) && ReadingMatches(text);
  }
  if (bytewise_) return Find(bytes) != std::string_view::npos;
  if (!HasByteBeyondAscii(bytes) || (asciiRun_ && !asciiRun_->ScreenMatches(bytes))) return false;
  CTextBufor text;
  return CopyInto(bytes, text) && WideMatches(text);
}

bool CSearchMatcher::ScreenMatches(CTextBufor& text) const {
  const std::string_view bytes(text.Text() != nullptr ? text.Text() : "", static_cast<std::size_t>(text.Length()));
  if (joined_) return (!piece_ || piece_->ScreenMatches(bytes)) && ReadingMatches(text);
  if (bytewise_) return Find(bytes) != std::string_view::npos;
  if (!HasByteBeyondAscii(bytes) || (asciiRun_ && !asciiRun_->ScreenMatches(bytes))) return false;
  return WideMatches(text);
}

bool CSearchMatcher::WideMatches(CTextBufor& text) const {
  // The rule itself: the narrow text lower-cased, then its wide copy, compared over its whole
  // length (it may hold NUL characters).
  if (!matchCase_ && text.Data() != nullptr) LowerNarrow(text.Data(), text.Length());
  const WCHAR* wide = text.GetWide();
  if (wide == nullptr) return false;
  return std::u16string_view(wide, static_cast<std::size_t>(text.WideLength())).find(wanted_) !=
         std::u16string_view::npos;
}

void CSearchMatcher::ComparableReading(CTextBufor& text, bool matchCase, bool startsLine,
                                       const RunningLines* runningLines, std::u16string& reading,
                                       std::vector<int>& sources) {
  reading.clear();
  sources.clear();
  const WCHAR* wide = text.GetWide();
  if (wide == nullptr) return;
  ReadingText(std::u16string_view(wide, static_cast<std::size_t>(text.WideLength())), startsLine, runningLines, reading,
              sources);
  if (matchCase || text.Data() == nullptr) return;
  LowerNarrow(text.Data(), text.Length());
  const WCHAR* lowered = text.GetWide();
  if (lowered == nullptr) {
    reading.clear();
    sources.clear();
    return;
  }
  // Lower-casing keeps every character's place; a line end read as a space stays one.
  for (std::size_t i = 0; i < reading.size(); ++i) {
    const WCHAR c = lowered[sources[i]];
    if (c != u'\n' && c != u'\r') reading[i] = c;
  }
}

bool CSearchMatcher::ReadingMatches(CTextBufor& text) const {
  ComparableReading(text, matchCase_, true, &runningLines_, reading_, sources_);
  return reading_.find(wanted_) != std::u16string::npos;
}
