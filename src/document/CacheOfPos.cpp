#include "document/CacheOfPos.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

// The map grows by a fixed number of integers, so a growing map reallocates rarely and never
// holds more than this much spare.
constexpr int kGrowth = 1000;

}  // namespace

CCacheOfPos::~CCacheOfPos() { Clear(); }

int CCacheOfPos::AddEntry(const std::int32_t* entry) {
  const int width = EntryWidth();
  if (count + width >= capacity) {
    auto* grown = new (std::nothrow) std::int32_t[static_cast<std::size_t>(capacity) + kGrowth];
    if (grown == nullptr) return 0;
    std::copy_n(storage, count, grown);
    delete[] storage;
    storage = grown;
    capacity += kGrowth;
  }
  std::copy_n(entry, width, storage + count);
  count += width;
  return 0;
}

int CCacheOfPos::Compact() {
  if (storage == nullptr) return 0;
  if (count < 1) {
    delete[] storage;
    storage = nullptr;
    capacity = 0;
    return 0;
  }
  auto* exact = new (std::nothrow) std::int32_t[static_cast<std::size_t>(count)];
  if (exact == nullptr) return 0;
  std::copy_n(storage, count, exact);
  delete[] storage;
  storage = exact;
  capacity = count;
  return 0;
}

int CCacheOfPos::Allocate(int n) {
  Clear();
  if (n < 0) return -3;
  if (n == 0) return 0;
  storage = new (std::nothrow) std::int32_t[static_cast<std::size_t>(n)];
  if (storage == nullptr) return -3;
  capacity = n;
  count = n;
  return 0;
}

void CCacheOfPos::Swap(CCacheOfPos& other) {
  std::swap(layout, other.layout);
  std::swap(storage, other.storage);
  std::swap(capacity, other.capacity);
  std::swap(count, other.count);
}

int CCacheOfPos::Clear() {
  delete[] storage;
  storage = nullptr;
  capacity = 0;
  count = 0;
  return 0;
}
