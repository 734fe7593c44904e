/*
 * Tests CCacheOfPos, a growable array of 32-bit integers. The layout field sets how many integers
 * one entry takes: 1 for layout 0 and 3 for layout 1. The first AddEntry allocates 1000 integers,
 * and the storage doubles before it would fill. Compact trims the storage to the entries held, or
 * releases it when there are none. Allocate sizes the storage exactly and Clear frees it.
 */
#include "document/CacheOfPos.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

void AddEntries(CCacheOfPos& map, int entries) {
  for (int i = 0; i < entries; ++i) {
    // Each entry is {index, index + 1, index + 2}, where index is the entry count before the add,
    // so a test can recompute any stored value from its position. With width 1 only index is
    // stored.
    const int index = map.EntryCount();
    const std::array<std::int32_t, 3> entry = {index, index + 1, index + 2};
    map.AddEntry(entry.data());
  }
}

TEST(CacheOfPos, StartsWithAThousandIntegersAndGrowsBeforeItFills) {
  const struct {
    std::int32_t layout;
    int fitInFirst;  // entries held by the first 1000 integers
  } cases[] = {{0, 999}, {1, 333}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    CCacheOfPos map;
    map.layout = c.layout;
    AddEntries(map, 1);
    EXPECT_EQ(map.capacity, 1000);
    // With width 3, 333 entries use 999 integers, and the next entry would reach 1002. So the
    // 334th add doubles the storage first, just as the 1000th single integer does.
    AddEntries(map, c.fitInFirst - 1);
    EXPECT_EQ(map.capacity, 1000);
    AddEntries(map, 1);
    EXPECT_EQ(map.capacity, 2000);
    EXPECT_EQ(map.EntryCount(), c.fitInFirst + 1);
    const int w = map.EntryWidth();
    // The last integer of entry i is i + w - 1. For w = 3 and i = 332 that is 334, which is the
    // index + 2 written by AddEntries.
    for (int i : {0, c.fitInFirst - 1}) EXPECT_EQ(map.storage[i * w + w - 1], i + w - 1);
  }
}

// Each growth doubles the capacity, so a map of n integers is grown about log2(n / 1000) times
// and building it costs O(n) in all, however large the document.
TEST(CacheOfPos, DoublesItsCapacityAsItGrows) {
  const struct {
    std::int32_t layout;
    int entries;
    std::vector<std::int32_t> capacities;
  } cases[] = {
      {0, 200000, {1000, 2000, 4000, 8000, 16000, 32000, 64000, 128000, 256000}},
      {1, 100000, {1000, 2000, 4000, 8000, 16000, 32000, 64000, 128000, 256000, 512000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    CCacheOfPos map;
    map.layout = c.layout;
    std::vector<std::int32_t> capacities;
    for (int i = 0; i < c.entries; ++i) {
      AddEntries(map, 1);
      if (capacities.empty() || capacities.back() != map.capacity) capacities.push_back(map.capacity);
      // Growth happens early enough that count stays below capacity after every add.
      ASSERT_LT(map.count, map.capacity) << "the storage never fills";
    }
    EXPECT_EQ(capacities, c.capacities);
    ASSERT_EQ(map.EntryCount(), c.entries);
    const int w = map.EntryWidth();
    for (int i = 0; i < c.entries; ++i) ASSERT_EQ(map.storage[i * w], i) << "entry " << i;
    // Compact leaves exactly count integers: 200000 for layout 0, and 100000 × 3 = 300000 for
    // layout 1.
    map.Compact();
    EXPECT_EQ(map.capacity, c.entries * w);
    EXPECT_EQ(map.storage[(c.entries - 1) * w], c.entries - 1);
  }
}

// A map loaded whole (Allocate), then grown again: the capacity doubles from the loaded size.
TEST(CacheOfPos, GrowsALoadedMapByDoubling) {
  CCacheOfPos map;
  ASSERT_EQ(map.Allocate(5000), 0);
  for (int i = 0; i < 5000; ++i) map.storage[i] = i;
  // Growth doubles the loaded size of 5000 and not the initial 1000, and the copied integers are
  // kept.
  AddEntries(map, 1);
  EXPECT_EQ(map.capacity, 10000);
  EXPECT_EQ(map.count, 5001);
  EXPECT_EQ(map.storage[4999], 4999);
  EXPECT_EQ(map.storage[5000], 5000);
  // Emptied for a new pagination, the storage is kept and filled again before it grows.
  map.count = 0;
  // Resetting count keeps the 10000-integer storage, so 9999 single entries fit and the 10000th
  // doubles it.
  AddEntries(map, 9999);
  EXPECT_EQ(map.capacity, 10000);
  AddEntries(map, 1);
  EXPECT_EQ(map.capacity, 20000);
}

TEST(CacheOfPos, CompactShrinksOrReleases) {
  CCacheOfPos map;
  map.layout = 1;
  AddEntries(map, 4);
  map.Compact();
  EXPECT_EQ(map.capacity, 12);
  // 4 entries × 3 integers = 12. The last integer is entry 3's index + 2, which is 5.
  EXPECT_EQ(map.storage[11], 5);

  map.count = 0;
  // With no entries, Compact frees the storage, and the next add starts again at 1000.
  map.Compact();
  EXPECT_EQ(map.storage, nullptr);
  EXPECT_EQ(map.capacity, 0);
  AddEntries(map, 1);
  EXPECT_EQ(map.capacity, 1000);
}

TEST(CacheOfPos, AllocateAndClear) {
  CCacheOfPos map;
  AddEntries(map, 5);
  // Allocate replaces the 5 entries. It sets count and capacity to the requested size, so the
  // storage is full at once.
  EXPECT_EQ(map.Allocate(7), 0);
  EXPECT_EQ(map.count, 7);
  EXPECT_EQ(map.capacity, 7);
  ASSERT_NE(map.storage, nullptr);

  EXPECT_EQ(map.Allocate(0), 0);
  EXPECT_EQ(map.count, 0);
  EXPECT_EQ(map.capacity, 0);
  AddEntries(map, 1);
  EXPECT_EQ(map.capacity, 1000);

  // A negative size returns -3 and leaves the map empty, with no storage.
  EXPECT_EQ(map.Allocate(-1), -3);
  EXPECT_EQ(map.storage, nullptr);
  EXPECT_EQ(map.count, 0);

  AddEntries(map, 3);
  EXPECT_EQ(map.Clear(), 0);
  EXPECT_EQ(map.storage, nullptr);
  EXPECT_EQ(map.capacity, 0);
  EXPECT_EQ(map.count, 0);
}

}  // namespace
