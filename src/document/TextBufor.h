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
  int Reserve(int capacity, bool discard);
  void Append(const char* text, int count);
  const WCHAR* GetWide();
  void CopyFrom(const CTextBufor& other);
  void RemoveRange(int from, int keep);

  const char* Text() const { return text_; }
  int Length() const { return length_; }
  int Size() const { return size_; }

 private:
  char* text_ = nullptr;
  WCHAR* wide_ = nullptr;
  int length_ = 0;
  int size_ = 0;
};
