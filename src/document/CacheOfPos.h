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

  // Appends one entry of EntryWidth() integers, first growing the storage when count + width
  // reaches the capacity (so it never fills completely): an empty storage to 1000 integers, a
  // larger one to twice its capacity, so building a map of n integers costs O(n) in all. When the
  // doubled storage cannot be obtained, 1000 integers more are tried. 0; when the storage cannot
  // grow the entry is left out and the map stays as it was.
  int AddEntry(const std::int32_t* entry);
  // Shrinks the storage to the count (none when the count is 0). 0.
  int Compact();
  // Replaces the storage with n integers for the caller to fill, count n. 0, or -3 (empty map)
  // when n is negative or the storage cannot be obtained.
  int Allocate(int n);
  // Releases the storage. 0.
  int Clear();
  // Exchanges storage, counts and layout with `other`.
  void Swap(CCacheOfPos& other);

  std::int32_t layout = 0;          // 0: one integer per entry; 1: three
  std::int32_t* storage = nullptr;  // a block of pages (platform/memory.h) of `capacity` integers
  std::int32_t capacity = 0;
  std::int32_t count = 0;  // integers held, not entries

  int EntryWidth() const { return layout == 1 ? 3 : 1; }
  int EntryCount() const { return count / EntryWidth(); }
};
