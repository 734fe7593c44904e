/*
 * Keeps narrow text in one heap block of size_ bytes: length_ bytes of text, then a terminator. It
 * also keeps a wide copy, which every change frees. Growth goes through Reserve, which replaces
 * the block only once the new one is allocated, so a failed allocation leaves the old text in
 * place.
 */
#include "document/TextBufor.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>

#include "platform/codepage.h"
#include "platform/system.h"
#include "platform/window.h"

// Append asks Reserve for GrowSlack + length + count + 1; for example, length 10 and count 5
// request capacity 2064, a block of 2065 bytes.
const int GrowSlack = 2048;

CTextBufor::~CTextBufor() { Clear(); }

void CTextBufor::ReleaseWide() {
  delete[] wide_;
  wide_ = nullptr;
}

void CTextBufor::Clear() {
  ReleaseWide();
  delete[] text_;
  text_ = nullptr;
  length_ = 0;
  size_ = 0;
}

// A negative capacity fails like a failed allocation and leaves the buffer unchanged.
int CTextBufor::Reserve(int capacity, bool discard) {
  if (capacity < 0) return 0;
  char* block = new (std::nothrow) char[static_cast<std::size_t>(capacity) + 1];
  if (block == nullptr) return 0;
  ReleaseWide();
  // A capacity below the length truncates: length 100 and capacity 40 keep the first 40
  // characters.
  const int kept = discard || text_ == nullptr ? 0 : std::min(length_, capacity);
  if (kept > 0) std::memcpy(block, text_, static_cast<std::size_t>(kept));
  block[kept] = '\0';
  delete[] text_;
  text_ = block;
  length_ = kept;
  size_ = capacity + 1;
  return 1;
}

void CTextBufor::Append(const char* text, int count) {
  // An empty string or a zero count appends nothing, even when a positive count would cover bytes
  // after a leading NUL.
  if (text == nullptr || text[0] == '\0' || count == 0) return;
  if (count < 0) count = static_cast<int>(std::strlen(text));
  if (length_ + count + 1 >= size_) {
    // The text may lie in this buffer's own block, which growing replaces.
    const bool own =
        text_ != nullptr && !std::less<const char*>{}(text, text_) && std::less<const char*>{}(text, text_ + length_);
    const std::ptrdiff_t offset = own ? text - text_ : 0;
    if (Reserve(GrowSlack + length_ + count + 1, false) == 0) return;
    // Reserve copied the old text into a new block and freed the old one, so the source pointer is
    // moved onto the new block at the same offset.
    if (own) text = text_ + offset;
  }
  ReleaseWide();
  if (count == 1) {
    text_[length_] = text[0];
  } else {
    std::memcpy(text_ + length_, text, static_cast<std::size_t>(count));
  }
  length_ += count;
  text_[length_] = '\0';
}

void CTextBufor::SetLength(int length) {
  if (text_ == nullptr) return;
  ReleaseWide();
  length_ = std::clamp(length, 0, size_ - 1);
  text_[length_] = '\0';
}

const WCHAR* CTextBufor::GetWide() {
  ReleaseWide();
  wide_ = new (std::nothrow) WCHAR[static_cast<std::size_t>(length_) + 1];
  if (wide_ == nullptr) return nullptr;
  // Every byte decodes to at most one UTF-16 unit, and a pair comes from four bytes, so
  // length + 1 units always hold the text and its terminator.
  const int units = length_ > 0 ? MultiByteToWideChar(CP_ACP, 0, text_, length_, wide_, length_) : 0;
  // When the conversion fails, MultiByteToWideChar returns 0, so the copy is just the terminator.
  wide_[units] = u'\0';
  wideLength_ = units;
  return wide_;
}

void CTextBufor::CopyFrom(const CTextBufor& other) {
  if (&other == this) return;
  Clear();
  // A buffer that never had a block copies as empty.
  if (other.text_ == nullptr || other.size_ == 0) return;
  // The block takes the other's full size, not only its length, so both keep the same room to
  // grow.
  text_ = new (std::nothrow) char[static_cast<std::size_t>(other.size_)];
  if (text_ == nullptr) return;
  std::memcpy(text_, other.text_, static_cast<std::size_t>(other.length_));
  text_[other.length_] = '\0';
  length_ = other.length_;
  size_ = other.size_;
}

void CTextBufor::RemoveRange(int from, int keep) {
  // A from of zero or less removes nothing.
  if (from <= 0 || text_ == nullptr) return;
  // Only what exists can be dropped or kept.
  if (from > length_) from = length_;
  if (keep > from) keep = from;
  if (keep < 0) keep = 0;
  // Dropping the whole text frees the block instead of allocating an empty one.
  if (keep == 0 && from == length_) {
    Clear();
    return;
  }
  const int newLength = keep + (length_ - from);
  char* block = new (std::nothrow) char[static_cast<std::size_t>(newLength) + 1];
  if (block == nullptr) {
    MessageBoxW(nullptr, u"Internal error 1249\r\nAplication will shut down!", u"Memory error", MB_ICONERROR);
    PostQuitMessage(0);
    return;
  }
  std::memcpy(block, text_, static_cast<std::size_t>(keep));
  std::memcpy(block + keep, text_ + from, static_cast<std::size_t>(length_ - from));
  block[newLength] = '\0';
  ReleaseWide();
  delete[] text_;
  text_ = block;
  length_ = newLength;
  // The new block fits the text exactly, so the next Append grows it.
  size_ = newLength + 1;
}
