#include "document/CacheOfPos.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "platform/memory.h"

namespace {

// The first storage holds this many integers, and so does each step of the fallback growth.
constexpr std::int64_t kFirstCapacity = 1000;
constexpr std::int64_t kLargestCapacity = std::numeric_limits<std::int32_t>::max();

// The storage is a block of pages from the system: growing and compacting remap its pages, so a
// large map never needs its old and new storage at once, nor a copy of itself.
std::int32_t* Resize(std::int32_t* storage, std::int64_t oldCapacity, std::int64_t capacity) {
  return static_cast<std::int32_t*>(ResizePageBlock(storage,
                                                    static_cast<std::size_t>(oldCapacity) * sizeof(std::int32_t),
                                                    static_cast<std::size_t>(capacity) * sizeof(std::int32_t)));
}

}  // namespace

CCacheOfPos::~CCacheOfPos() { Clear(); }

int CCacheOfPos::AddEntry(const std::int32_t* entry) {
  const int width = EntryWidth();
  if (count + width >= capacity) {
    // Doubling keeps the work of growing linear in the entries added, however long the map
    // grows. When the doubled storage cannot be obtained, the old step of 1000 integers is tried
    // before the entry is left out; a failed resize leaves the storage as it was.
    const std::int64_t needed = static_cast<std::int64_t>(count) + width + 1;
    if (needed > kLargestCapacity) return 0;
    std::int64_t grownCapacity =
        std::clamp(std::max(kFirstCapacity, 2 * static_cast<std::int64_t>(capacity)), needed, kLargestCapacity);
    std::int32_t* grown = Resize(storage, capacity, grownCapacity);
    if (grown == nullptr) {
      grownCapacity = std::min(static_cast<std::int64_t>(capacity) + kFirstCapacity, kLargestCapacity);
      if (grownCapacity < needed) return 0;
      grown = Resize(storage, capacity, grownCapacity);
      if (grown == nullptr) return 0;
    }
    storage = grown;
    capacity = static_cast<std::int32_t>(grownCapacity);
  }
  std::copy_n(entry, width, storage + count);
  count += width;
  return 0;
}

int CCacheOfPos::Compact() {
  if (storage == nullptr) return 0;
  if (count < 1) return Clear();
  std::int32_t* exact = Resize(storage, capacity, count);
  if (exact == nullptr) return 0;
  storage = exact;
  capacity = count;
  return 0;
}

int CCacheOfPos::Allocate(int n) {
  Clear();
  if (n < 0) return -3;
  if (n == 0) return 0;
  storage = Resize(nullptr, 0, n);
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
  FreePageBlock(storage, static_cast<std::size_t>(capacity) * sizeof(std::int32_t));
  storage = nullptr;
  capacity = 0;
  count = 0;
  return 0;
}
