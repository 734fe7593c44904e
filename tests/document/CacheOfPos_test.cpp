#include "document/CacheOfPos.h"

#include <gtest/gtest.h>

#include <array>

namespace {

void AddEntries(CCacheOfPos& map, int entries) {
  for (int i = 0; i < entries; ++i) {
    const int index = map.EntryCount();
    const std::array<std::int32_t, 3> entry = {index, index + 1, index + 2};
    map.AddEntry(entry.data());
  }
}

TEST(CacheOfPos, GrowsByAThousandIntegersBeforeItFills) {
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
    AddEntries(map, c.fitInFirst - 1);
    EXPECT_EQ(map.capacity, 1000);
    AddEntries(map, 1);
    EXPECT_EQ(map.capacity, 2000);
    EXPECT_EQ(map.EntryCount(), c.fitInFirst + 1);
    const int w = map.EntryWidth();
    for (int i : {0, c.fitInFirst - 1}) EXPECT_EQ(map.storage[i * w + w - 1], i + w - 1);
  }
}

TEST(CacheOfPos, CompactShrinksOrReleases) {
  CCacheOfPos map;
  map.layout = 1;
  AddEntries(map, 4);
  map.Compact();
  EXPECT_EQ(map.capacity, 12);
  EXPECT_EQ(map.storage[11], 5);

  map.count = 0;
  map.Compact();
  EXPECT_EQ(map.storage, nullptr);
  EXPECT_EQ(map.capacity, 0);
  AddEntries(map, 1);
  EXPECT_EQ(map.capacity, 1000);
}

TEST(CacheOfPos, AllocateAndClear) {
  CCacheOfPos map;
  AddEntries(map, 5);
  EXPECT_EQ(map.Allocate(7), 0);
  EXPECT_EQ(map.count, 7);
  EXPECT_EQ(map.capacity, 7);
  ASSERT_NE(map.storage, nullptr);

  EXPECT_EQ(map.Allocate(0), 0);
  EXPECT_EQ(map.count, 0);
  EXPECT_EQ(map.capacity, 0);
  AddEntries(map, 1);
  EXPECT_EQ(map.capacity, 1000);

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
