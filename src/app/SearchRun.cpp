#include "app/SearchRun.h"

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "document/FormatGeneral.h"
#include "document/FormatTxt.h"
#include "platform/file.h"

namespace {

// Bytes of a plain text read and looked at in one step: with an ASCII search text the bytes are
// scanned as they are (a millisecond or so for 1 MiB, which stays in the processor's cache from
// the read to the scan); otherwise each screen's text is lower-cased and widened first, some
// hundred times slower a byte.
constexpr std::int64_t kBytewiseStepBytes = std::int64_t{1} << 20;
constexpr std::int64_t kScreenwiseStepBytes = std::int64_t{64} << 10;

}  // namespace

// The document's file, opened again for reading by the search alone: plain-text screens are byte
// ranges of it, and reading them a megabyte at a time saves the source's reads screen by
// screen.
class CSearchRun::TextFile {
 public:
  explicit TextFile(const CMyString& path) {
    CMyString copy(path);
    const WCHAR* wide = copy.GetWide();
    if (wide == nullptr) return;
    handle_ = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) return;
    const DWORD size = GetFileSize(handle_, nullptr);
    if (size == INVALID_FILE_SIZE) {
      CloseHandle(handle_);
      handle_ = INVALID_HANDLE_VALUE;
      return;
    }
    size_ = size;
  }
  ~TextFile() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

  // The bytes [from, to) of the file, valid until the next Read; false when they do not all lie
  // within it.
  bool Read(std::int64_t from, std::int64_t to, std::string_view& bytes) {
    bytes = {};
    if (from < 0 || to < from || to > size_) return false;
    const auto length = static_cast<std::size_t>(to - from);
    if (length == 0) return true;
    // The block only grows: it is never filled with anything but the file's bytes.
    if (block_.size() < length) block_.resize(length);
    DWORD read = 0;
    if (SetFilePointer(handle_, static_cast<LONG>(from), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
        !ReadFile(handle_, block_.data(), static_cast<DWORD>(length), &read, nullptr) || read != length) {
      return false;
    }
    bytes = std::string_view(block_.data(), length);
    return true;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  std::int64_t size_ = 0;
  std::vector<char> block_;
};

CSearchRun::CSearchRun(CFormat_General& document, const CMyString& path, std::u16string_view wanted, bool matchCase,
                       bool forward, int origin)
    : document_(document), matcher_(wanted, matchCase), forward_(forward), origin_(origin), next_(origin) {
  if (document.ignoreLineBreaks != 0) matcher_.ReadAsJoined(document.RunningHeads());
  // A text in another encoding than the device's is compared screen by screen, as converted.
  if (const auto* text = dynamic_cast<CFormat_TXT*>(&document); text != nullptr && text->BytesAreAnsi()) {
    file_ = std::make_unique<TextFile>(path);
    if (!file_->IsOpen()) file_.reset();
  }
  ReadSpan();
}

CSearchRun::~CSearchRun() = default;

void CSearchRun::ReadSpan() {
  const std::int32_t status = document_.paginationStatus.load();
  final_ = status != kPaginationInProgress;
  count_ = status == kPaginationComplete ? document_.pageCount.load() : std::max(0, document_.EntryCount() - 1);
}

CSearchRun::Outcome CSearchRun::Advance(std::chrono::steady_clock::time_point deadline, int maxScreens) {
  int budget = maxScreens > 0 ? maxScreens : INT_MAX;
  for (;;) {
    ReadSpan();
    const Outcome outcome = Step(budget);
    if (outcome != Outcome::Running) return outcome;
    if (budget <= 0 || std::chrono::steady_clock::now() >= deadline) return Outcome::Running;
  }
}

void CSearchRun::Wrap() {
  wrapped_ = true;
  if (forward_) {
    next_ = 0;
  } else {
    low_ = std::max(origin_ + 1, 0);
    highKnown_ = false;
    lastMatch_ = -1;
  }
}

CSearchRun::Outcome CSearchRun::Step(int& budget) {
  if (forward_) {
    // Before wrapping up to the end of the document, after it up to the origin.
    const int limit = wrapped_ ? std::min(origin_, count_) : count_;
    if (next_ < limit) {
      const int end = StepEnd(next_, limit, budget);
      const int match = FirstMatch(next_, end);
      budget -= end - next_;
      searched_ += end - next_;
      next_ = end;
      if (match < 0) return Outcome::Running;
      found_ = match;
      return Outcome::Found;
    }
    if (wrapped_) return Outcome::NotFound;
    if (!final_) return Outcome::Waiting;
    // From the first screen on the whole document has been looked at.
    return origin_ <= 0 ? Outcome::NotFound : Outcome::EndReached;
  }

  if (!wrapped_) {
    if (next_ >= count_) {
      if (!final_) return Outcome::Waiting;
      next_ = count_ - 1;
    }
    if (next_ >= 0) {
      const int start = StepStart(next_, 0, budget);
      const int match = LastMatch(start, next_ + 1);
      budget -= next_ + 1 - start;
      searched_ += next_ + 1 - start;
      next_ = start - 1;
      if (match < 0) return Outcome::Running;
      found_ = match;
      return Outcome::Found;
    }
    // From the last screen down the whole document has been looked at.
    return final_ && origin_ >= count_ - 1 ? Outcome::NotFound : Outcome::EndReached;
  }

  if (final_) {
    if (!highKnown_) {
      high_ = count_ - 1;
      highKnown_ = true;
    }
    if (high_ >= low_) {
      const int start = StepStart(high_, low_, budget);
      const int match = LastMatch(start, high_ + 1);
      budget -= high_ + 1 - start;
      searched_ += high_ + 1 - start;
      high_ = start - 1;
      if (match < 0) return Outcome::Running;
      found_ = match;
      return Outcome::Found;
    }
    if (lastMatch_ < 0) return Outcome::NotFound;
    found_ = lastMatch_;
    return Outcome::Found;
  }
  // The end is not known yet: upwards from the origin, keeping the last match.
  if (low_ >= count_) return Outcome::Waiting;
  const int end = StepEnd(low_, count_, budget);
  const int match = LastMatch(low_, end);
  budget -= end - low_;
  searched_ += end - low_;
  low_ = end;
  if (match >= 0) lastMatch_ = match;
  return Outcome::Running;
}

int CSearchRun::Percent() const {
  if (!final_ || count_ <= 0) return -1;
  return static_cast<int>(std::min<std::int64_t>(100, searched_ * 100 / count_));
}

int CSearchRun::Position() const {
  if (forward_) return next_;
  if (!wrapped_) return std::max(next_, 0);
  return highKnown_ ? std::max(high_, 0) : low_;
}

std::int64_t CSearchRun::StartOf(int screen) {
  PageMapEntry entry;
  return document_.ReadEntry(screen, entry) ? entry.page : -1;
}

int CSearchRun::StepEnd(int first, int limit, int budget) {
  const int end =
      static_cast<int>(std::min<std::int64_t>(limit, static_cast<std::int64_t>(first) + std::max(budget, 1)));
  if (file_ == nullptr) return std::min(end, first + 1);
  // The most screens whose bytes fit one step: their starts grow with the index.
  const std::int64_t most = matcher_.Bytewise() ? kBytewiseStepBytes : kScreenwiseStepBytes;
  const std::int64_t from = StartOf(first);
  int low = first + 1;
  int high = end;
  while (low < high) {
    const int middle = low + (high - low + 1) / 2;
    const std::int64_t at = StartOf(middle);
    if (at >= 0 && at - from <= most) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return low;
}

int CSearchRun::StepStart(int last, int low, int budget) {
  int start = static_cast<int>(std::max<std::int64_t>(low, static_cast<std::int64_t>(last) + 1 - std::max(budget, 1)));
  if (file_ == nullptr) return std::max(start, last);
  const std::int64_t most = matcher_.Bytewise() ? kBytewiseStepBytes : kScreenwiseStepBytes;
  const std::int64_t to = StartOf(last + 1);
  int high = last;
  while (start < high) {
    const int middle = start + (high - start) / 2;
    const std::int64_t at = StartOf(middle);
    if (at >= 0 && to - at <= most) {
      high = middle;
    } else {
      start = middle + 1;
    }
  }
  return high;
}

bool CSearchRun::ScreenMatches(int screen) {
  // A screen whose text cannot be had holds no match: the search goes on past it.
  if (document_.GetScreenText(screen, text_) != 0) return false;
  return matcher_.ScreenMatches(text_);
}

template <typename Take>
bool CSearchRun::FileMatches(int first, int last, Take take) {
  const std::int64_t from = StartOf(first);
  const std::int64_t to = StartOf(last);
  std::string_view view;
  if (from < 0 || !file_->Read(from, to, view)) return false;
  if (!matcher_.Bytewise()) {
    std::int64_t start = from;
    for (int screen = first; screen < last; ++screen) {
      const std::int64_t end = StartOf(screen + 1);
      if (end < start || end > to) return false;
      const std::string_view text =
          view.substr(static_cast<std::size_t>(start - from), static_cast<std::size_t>(end - start));
      if (matcher_.ScreenMatches(text) && !take(screen)) return true;
      start = end;
    }
    return true;
  }
  std::size_t at = 0;
  int screen = first;
  while ((at = matcher_.Find(view, at)) != std::string_view::npos) {
    // The screen holding the match: the last one that starts at or before it.
    const std::int64_t position = from + static_cast<std::int64_t>(at);
    int low = screen;
    int high = last - 1;
    while (low < high) {
      const int middle = low + (high - low + 1) / 2;
      if (StartOf(middle) <= position) {
        low = middle;
      } else {
        high = middle - 1;
      }
    }
    screen = low;
    const std::int64_t end = StartOf(screen + 1);
    if (end < 0) return false;
    if (position + static_cast<std::int64_t>(matcher_.Length()) > end) {
      // The match runs into the next screen, which a search screen by screen does not see.
      ++at;
      continue;
    }
    if (!take(screen)) return true;
    // One match is enough for a screen: on from the next one.
    at = static_cast<std::size_t>(end - from);
    ++screen;
    if (screen >= last) break;
  }
  return true;
}

int CSearchRun::FirstMatch(int first, int last) {
  if (file_ != nullptr) {
    int match = -1;
    if (FileMatches(first, last, [&match](int screen) {
          match = screen;
          return false;
        })) {
      return match;
    }
  }
  for (int screen = first; screen < last; ++screen) {
    if (ScreenMatches(screen)) return screen;
  }
  return -1;
}

int CSearchRun::LastMatch(int first, int last) {
  if (file_ != nullptr) {
    int match = -1;
    if (FileMatches(first, last, [&match](int screen) {
          match = screen;
          return true;
        })) {
      return match;
    }
  }
  for (int screen = last - 1; screen >= first; --screen) {
    if (ScreenMatches(screen)) return screen;
  }
  return -1;
}
