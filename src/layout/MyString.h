// CMyString: the string of paths, passwords, file names and short texts. Narrow text in the
// device's ANSI code page, with a wide copy made on request.
#pragma once

#include "platform/types.h"

// Extra characters reserved whenever a string is built from narrow text or grows.
extern const int GrowStep;

class CMyString {
 public:
  CMyString();
  CMyString(const char* text);  // NOLINT(google-explicit-constructor): used like a string value
  CMyString(const WCHAR* text);  // NOLINT(google-explicit-constructor)
  CMyString(const CMyString& other);
  CMyString& operator=(const char* text);
  CMyString& operator=(const WCHAR* text);
  CMyString& operator=(const CMyString& other);
  virtual ~CMyString();

  void Empty();
  bool Reserve(int capacity, bool discard);
  void Append(const char* text, int count = -1);
  void AppendNumber(int value);
  // A wide copy, or null when the string is empty or the copy cannot be made. Valid until the
  // next GetWide or change.
  const WCHAR* GetWide();
  static bool IsEqual(const CMyString& a, const CMyString& b);
  CMyString SplitAtLast(char character, bool before) const;
  CMyString AfterLast(char character) const;

  const char* Text() const { return text_; }
  int Length() const { return length_; }
  int Capacity() const { return capacity_; }

 private:
  char* text_ = nullptr;
  WCHAR* wide_ = nullptr;
  int length_ = 0;
  int capacity_ = 0;
};

// Results are new buffers that the caller releases with delete[].
char* WideToNarrow(const WCHAR* text, int count);
WCHAR* NarrowToWide(int extra, const char* text, int count);
// Lower-case every letter that has a simple lower case. LowerNarrow works in place, so a character
// whose lower case needs a different number of bytes stays as it is.
void LowerWide(WCHAR* text);
void LowerNarrow(char* text);
