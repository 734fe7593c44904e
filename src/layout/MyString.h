// CMyString: the string of paths, passwords, file names and short texts. Narrow text in the
// device's ANSI code page, with a wide copy made on request.
#pragma once

#include <string>

#include "platform/types.h"

// Extra characters reserved whenever a string is built from narrow text or grows.
extern const int GrowStep;

class CMyString {
 public:
  CMyString();
  CMyString(const char* text);   // NOLINT(google-explicit-constructor): used like a string value
  CMyString(const WCHAR* text);  // NOLINT(google-explicit-constructor)
  CMyString(const CMyString& other);
  CMyString& operator=(const char* text);
  CMyString& operator=(const WCHAR* text);
  CMyString& operator=(const CMyString& other);
  virtual ~CMyString();

  void Empty();
  // A new buffer of capacity + 2 characters, which becomes the capacity; keeps at most
  // capacity + 1 characters of the text unless `discard`. False (string unchanged) when the buffer
  // cannot be obtained or the capacity is negative.
  bool Reserve(int capacity, bool discard);
  void Append(const char* text, int count = -1);
  void AppendNumber(int value);
  // A wide copy, or null when the string is empty. Valid until the next GetWide or change.
  const WCHAR* GetWide();
  // Byte-wise and case-sensitive; an empty string equals an absent one.
  static bool IsEqual(const CMyString& a, const CMyString& b);
  CMyString SplitAtLast(char character, bool before) const;
  CMyString AfterLast(char character) const;

  const char* Text() const { return text_; }
  int Length() const { return length_; }
  int Capacity() const { return capacity_; }

 private:
  void Swap(CMyString& other) noexcept;
  // Copies `length` characters into a new buffer with GrowStep spare; on an empty string only.
  void AssignNarrow(const char* text, int length);

  char* text_ = nullptr;
  std::u16string wide_;
  int length_ = 0;
  int capacity_ = 0;
};

// Conversions between the ANSI code page and UTF-16 of the first `count` units or bytes of
// `text`; a negative count converts the whole text. A null text gives an empty string.
std::string WideToNarrow(const WCHAR* text, int count);
std::u16string NarrowToWide(const char* text, int count);
// Lower-case every letter that has a simple lower case, up to the terminator; null does nothing.
// Both work in place, so a character whose lower case needs a different number of units or bytes
// stays as it is, and so does a stray byte of UTF-8 text whose lower case would join it to its
// neighbours.
void LowerWide(WCHAR* text);
void LowerNarrow(char* text);
// The same for `length` bytes, NUL bytes among them.
void LowerNarrow(char* text, int length);
