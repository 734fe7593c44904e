// CCacheOfPos: the page map's storage, a growable array of 32-bit integers read in entries of one
// integer (plain text) or three (PDF). Not thread-safe: the owner guards it.
#pragma once

#include <cstdint>

class CCacheOfPos {
 public:
  CCacheOfPos() = default;
  CCacheOfPos(const CCacheOfPos&) = delete;
  CCacheOfPos& operator=(const CCacheOfPos&) = delete;
  virtual ~CCacheOfPos();

  int AddEntry(const std::int32_t* entry);
  int Compact();
  int Allocate(int n);
  int Clear();

  std::int32_t layout = 0;  // 0: one integer per entry; 1: three
  std::int32_t* storage = nullptr;
  std::int32_t capacity = 0;
  std::int32_t count = 0;  // integers held, not entries

  int EntryWidth() const { return layout == 1 ? 3 : 1; }
  int EntryCount() const { return count / EntryWidth(); }
};
