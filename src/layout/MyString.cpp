#include "layout/MyString.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <utility>

#include "platform/codepage.h"

const int GrowStep = 32;

CMyString::CMyString() = default;

CMyString::CMyString(const char* text) {
  if (text != nullptr) AssignNarrow(text, static_cast<int>(std::strlen(text)));
}

CMyString::CMyString(const WCHAR* text) {
  const std::string narrow = WideToNarrow(text, -1);
  if (narrow.empty()) return;
  text_ = new (std::nothrow) char[narrow.size() + 1];
  if (text_ == nullptr) return;
  std::memcpy(text_, narrow.c_str(), narrow.size() + 1);
  length_ = static_cast<int>(narrow.size());
  capacity_ = length_;
}

CMyString::CMyString(const CMyString& other) {
  if (other.text_ == nullptr || other.capacity_ == 0) return;
  text_ = new (std::nothrow) char[static_cast<std::size_t>(other.capacity_) + 1];
  if (text_ == nullptr) return;
  std::memcpy(text_, other.text_, static_cast<std::size_t>(other.length_));
  text_[other.length_] = '\0';
  length_ = other.length_;
  capacity_ = other.capacity_;
}

// Each assignment builds the new value before giving up the old one, so assigning a string or
// its own text to itself keeps it.
CMyString& CMyString::operator=(const char* text) {
  CMyString made(text);
  Swap(made);
  return *this;
}

CMyString& CMyString::operator=(const WCHAR* text) {
  CMyString made(text);
  Swap(made);
  return *this;
}

CMyString& CMyString::operator=(const CMyString& other) {
  if (this != &other) {
    CMyString made(other);
    Swap(made);
  }
  return *this;
}

CMyString::~CMyString() { Empty(); }

void CMyString::Swap(CMyString& other) noexcept {
  std::swap(text_, other.text_);
  std::swap(wide_, other.wide_);
  std::swap(length_, other.length_);
  std::swap(capacity_, other.capacity_);
}

void CMyString::AssignNarrow(const char* text, int length) {
  if (length <= 0) return;
  text_ = new (std::nothrow) char[static_cast<std::size_t>(length) + GrowStep + 1];
  if (text_ == nullptr) return;
  std::memcpy(text_, text, static_cast<std::size_t>(length));
  text_[length] = '\0';
  length_ = length;
  capacity_ = length + GrowStep;
}

void CMyString::Empty() {
  delete[] text_;
  text_ = nullptr;
  wide_.clear();
  length_ = 0;
  capacity_ = 0;
}

bool CMyString::Reserve(int capacity, bool discard) {
  if (capacity < 0) return false;
  const int size = capacity + 2;
  char* block = new (std::nothrow) char[static_cast<std::size_t>(size)];
  if (block == nullptr) return false;
  wide_.clear();
  const int kept = discard || text_ == nullptr ? 0 : std::min(length_, size - 1);
  if (kept > 0) std::memcpy(block, text_, static_cast<std::size_t>(kept));
  block[kept] = '\0';
  delete[] text_;
  text_ = block;
  length_ = kept;
  capacity_ = size;
  return true;
}

void CMyString::Append(const char* text, int count) {
  if (text == nullptr || text[0] == '\0' || count == 0) return;
  if (count < 0) count = static_cast<int>(std::strlen(text));
  if (length_ + count + 1 >= capacity_) {
    // The text may lie in this string's own buffer, which growing replaces.
    const bool own =
        text_ != nullptr && !std::less<const char*>{}(text, text_) && std::less<const char*>{}(text, text_ + length_);
    const std::ptrdiff_t offset = own ? text - text_ : 0;
    if (!Reserve(GrowStep + length_ + count + 1, false)) return;
    if (own) text = text_ + offset;
  }
  wide_.clear();
  std::memcpy(text_ + length_, text, static_cast<std::size_t>(count));
  length_ += count;
  text_[length_] = '\0';
}

void CMyString::AppendNumber(int value) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  Append(digits, static_cast<int>(end - digits));
}

const WCHAR* CMyString::GetWide() {
  wide_.clear();
  if (text_ == nullptr || length_ == 0) return nullptr;
  wide_ = NarrowToWide(text_, length_);
  return wide_.c_str();
}

bool CMyString::IsEqual(const CMyString& a, const CMyString& b) {
  const bool aAbsent = a.text_ == nullptr || a.length_ == 0;
  const bool bAbsent = b.text_ == nullptr || b.length_ == 0;
  if (a.text_ == b.text_ || (aAbsent && bAbsent)) return true;
  if (aAbsent || bAbsent) return false;
  return a.length_ == b.length_ && std::memcmp(a.text_, b.text_, static_cast<std::size_t>(a.length_)) == 0;
}

CMyString CMyString::SplitAtLast(char character, bool before) const {
  CMyString result;
  if (text_ == nullptr || length_ == 0) return result;
  int found = length_ - 1;
  while (found >= 0 && text_[found] != character) --found;
  if (found < 0) return *this;
  if (before) {
    result.AssignNarrow(text_, found);
  } else {
    result.AssignNarrow(text_ + found + 1, length_ - found - 1);
  }
  return result;
}

CMyString CMyString::AfterLast(char character) const { return SplitAtLast(character, false); }

std::string WideToNarrow(const WCHAR* text, int count) {
  if (text == nullptr) return {};
  if (count < 0) count = static_cast<int>(std::char_traits<WCHAR>::length(text));
  // One wide character may take up to three bytes in UTF-8, so the size is asked first.
  const int needed = count < 1 ? 0 : WideCharToMultiByte(CP_ACP, 0, text, count, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string narrow(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, count, narrow.data(), needed, nullptr, nullptr);
  return narrow;
}

std::u16string NarrowToWide(const char* text, int count) {
  if (text == nullptr) return {};
  if (count < 0) count = static_cast<int>(std::strlen(text));
  const int needed = count < 1 ? 0 : MultiByteToWideChar(CP_ACP, 0, text, count, nullptr, 0);
  if (needed <= 0) return {};
  std::u16string wide(static_cast<std::size_t>(needed), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text, count, wide.data(), needed);
  return wide;
}

void LowerWide(WCHAR* text) {
  if (text == nullptr) return;
  const auto length = static_cast<std::int32_t>(std::char_traits<WCHAR>::length(text));
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t start = i;
    UChar32 c = 0;
    U16_NEXT(text, i, length, c);
    const UChar32 lower = u_tolower(c);
    if (lower == c || U16_LENGTH(lower) != i - start) continue;
    std::int32_t at = start;
    U16_APPEND_UNSAFE(text, at, lower);
  }
}

namespace {

// A stray byte of UTF-8 text is changed only when the new byte still stands alone: it must
// neither start a sequence nor complete one begun by the bytes before it.
bool StillStray(std::string_view text, std::size_t pos) {
  if (DecodeAnsiChar(CP_UTF8, text, pos).length != 1) return false;
  for (std::size_t q = pos >= 3 ? pos - 3 : 0; q < pos; ++q) {
    if (static_cast<std::size_t>(DecodeAnsiChar(CP_UTF8, text, q).length) > pos - q) return false;
  }
  return true;
}

}  // namespace

void LowerNarrow(char* text) {
  if (text == nullptr) return;
  LowerNarrow(text, static_cast<int>(std::strlen(text)));
}

void LowerNarrow(char* text, int length) {
  if (text == nullptr || length <= 0) return;
  const std::string_view view(text, static_cast<std::size_t>(length));
  const bool utf8 = GetACP() == CP_UTF8;
  // A stray byte is kept when its lower case would join the bytes around it as they are when it
  // is reached; a stray byte after it may change later in the same pass and lift that. Another
  // pass then lowers what can be lowered now, until a pass keeps nothing that a change could have
  // freed, so the text that comes out lower-cases to itself. Each stray byte changes at most once.
  for (bool again = true; again;) {
    bool keptStray = false;
    bool changedStray = false;
    for (std::size_t pos = 0; pos < view.size();) {
      const AnsiChar ch = DecodeAnsiChar(utf8 ? CP_UTF8 : CP_1252, view, pos);
      const std::size_t at = pos;
      pos += static_cast<std::size_t>(ch.length);
      const auto lower = static_cast<char32_t>(u_tolower(static_cast<UChar32>(ch.codePoint)));
      if (lower == ch.codePoint) continue;
      if (!utf8 || ch.stray) {
        const int byte = Cp1252Byte(lower);
        if (byte < 0) continue;
        const char before = text[at];
        text[at] = static_cast<char>(byte);
        if (!ch.stray) continue;
        if (StillStray(view, at)) {
          changedStray = true;
        } else {
          text[at] = before;
          keptStray = true;
        }
        continue;
      }
      if (U8_LENGTH(lower) != ch.length) continue;
      std::int32_t written = 0;
      U8_APPEND_UNSAFE(reinterpret_cast<std::uint8_t*>(text + at), written, lower);
    }
    again = keptStray && changedStray;
  }
}
