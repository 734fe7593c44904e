#include "document/PdfPagination.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

using Entry = std::tuple<int, int, int>;

struct StartsCase {
  const char* name;
  int first;
  std::vector<std::int32_t> pageEnds;
  std::vector<std::int32_t> starts;
  std::vector<Entry> entries;
  int lastStartPage;
};

TEST(TurnStartsIntoEntries, CountsEachStartFromThePageOfThePreviousOne) {
  const StartsCase cases[] = {
      {"no start", 4, {100, 250}, {}, {}, 0},
      {"a start on the first page", 4, {100, 250}, {30}, {{4, 30, 0}}, 0},
      {"a start exactly at a page end belongs to that page", 4, {100, 250}, {100}, {{4, 100, 0}}, 0},
      {"a start just after a page end opens the next page", 4, {100, 250}, {101}, {{5, 101, 1}}, 1},
      {"then one more on the same page counts from that page", 4, {100, 250}, {120, 200}, {{5, 120, 20}, {5, 100, 0}}, 1},
      {"a page without a start is passed over", 7, {50, 60, 200}, {40, 150}, {{7, 40, 0}, {9, 150, 90}}, 2},
      {"a start at the last page end stays on the last page", 1, {80, 160}, {160}, {{2, 160, 80}}, 1},
      {"several starts on each page", 2, {10, 30, 45}, {5, 10, 20, 30, 40},
       {{2, 5, 0}, {2, 10, 0}, {3, 20, 10}, {3, 20, 0}, {4, 30, 10}}, 2},
  };
  for (const StartsCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Entry> entries;
    const int last = TurnStartsIntoEntries(c.first, c.pageEnds, c.starts, [&](const PageMapEntry& entry) {
      entries.emplace_back(entry.page, entry.offset, entry.ownOffset);
    });
    EXPECT_EQ(entries, c.entries);
    EXPECT_EQ(last, c.lastStartPage);
  }
}

}  // namespace
