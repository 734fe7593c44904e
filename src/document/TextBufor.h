// CTextBufor: the growable buffer through which document text travels. Narrow text in the ANSI
// code page, with a wide copy made on request.
#pragma once

#include "platform/types.h"

// Appending never reallocates for fewer than this many further characters.
extern const int GrowSlack;

class CTextBufor {
 public:
  CTextBufor() = default;
  CTextBufor(const CTextBufor&) = delete;
  CTextBufor& operator=(const CTextBufor&) = delete;
  virtual ~CTextBufor();

  void Clear();
  // A new block of capacity + 1 bytes keeping at most capacity characters unless `discard`.
  // 1 on success; 0, buffer unchanged, when the block cannot be obtained.
  int Reserve(int capacity, bool discard);
  // A negative count appends up to the terminator. Grows with GrowSlack to spare; appends nothing
  // when it cannot grow.
  void Append(const char* text, int count);
  // The text converted to UTF-16 and terminated (only the terminator when empty), or null when
  // the copy cannot be made. Valid until the next change or GetWide.
  const WCHAR* GetWide();
  // The UTF-16 units of the copy that GetWide made last, terminator excluded: the text may hold
  // NUL characters of its own.
  int WideLength() const { return wide_ != nullptr ? wideLength_ : 0; }
  // Copies the other's text into a block of the other's size; empty when it cannot.
  void CopyFrom(const CTextBufor& other);
  // Keeps the first `keep` characters and those from `from` on. A `from` beyond the length counts
  // as the length. When the new block cannot be obtained it says so and asks the application to
  // quit, keeping the text.
  void RemoveRange(int from, int keep);

  // The block, for a reader that fills it in place before setting the length; null when none.
  char* Data() { return text_; }
  // Takes the first `length` bytes of the block as the text (within 0 and Size() - 1) and
  // terminates it there. Nothing happens when there is no block.
  void SetLength(int length);

  const char* Text() const { return text_; }
  int Length() const { return length_; }
  int Size() const { return size_; }

 private:
  void ReleaseWide();

  char* text_ = nullptr;
  WCHAR* wide_ = nullptr;
  int wideLength_ = 0;
  int length_ = 0;
  int size_ = 0;
};
