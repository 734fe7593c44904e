/*
 * Checks how CFormatedLine splits one line of text into coloured segments and finds word ends.
 * Each parameterised case applies a sequence of ranges through SetSegmentFormat. It then reads
 * back the segment bounds with SegmentBound and sorts each segment's colours into highlighted or
 * normal. Only the result of the last call is compared. The cases cover clamping, reversed, empty
 * and out-of-range ranges, and a cap of nineteen segments, where a refused call returns -2 and
 * leaves the line unchanged.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <utility>
#include <vector>

#include "layout/FormatedLine.h"
#include "platform/colors.h"
#include "support/DeviceFixture.h"

namespace {

// One SetSegmentFormat call: the range from..to, coloured either as highlighted text or as normal
// static text.
struct Op {
  int from;
  int to;
  bool highlight;
};

// lastResult is what the final op returns. bounds holds SegmentCount()+1 positions, from 0 to the
// line length. highlighted holds one flag per segment.
struct SegmentCase {
  const char* name;
  std::u16string_view text;
  std::vector<Op> ops;
  int lastResult;
  std::vector<int> bounds;
  std::vector<bool> highlighted;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const SegmentCase& c, std::ostream* os) { *os << c.name; }

class SegmentFormatTest : public DeviceTest, public ::testing::WithParamInterface<SegmentCase> {};

std::vector<int> Bounds(const CFormatedLine& line) {
  std::vector<int> bounds;
  // Uses <= because n segments have n+1 bounds, so a whole 10-character line gives {0, 10}.
  for (int i = 0; i <= line.SegmentCount(); ++i) bounds.push_back(line.SegmentBound(i));
  return bounds;
}

std::vector<bool> Highlighted(const CFormatedLine& line) {
  std::vector<bool> highlighted;
  for (int i = 0; i < line.SegmentCount(); ++i) {
    const CSegmentsFormat& segment = line.Segment(i);
    // Each segment must carry exactly one of the two colour pairs; a segment with neither pair, or
    // a mix, fails the EXPECT_NE below.
    const bool marked =
        segment.TextColor() == GetSysColor(COLOR_HIGHLIGHTTEXT) && segment.BackColor() == GetSysColor(COLOR_HIGHLIGHT);
    const bool normal =
        segment.TextColor() == GetSysColor(COLOR_STATICTEXT) && segment.BackColor() == GetSysColor(COLOR_STATIC);
    EXPECT_NE(marked, normal) << "segment " << i;
    highlighted.push_back(marked);
  }
  return highlighted;
}

TEST_P(SegmentFormatTest, SplitsAndColoursSegments) {
  const SegmentCase& c = GetParam();
  // If the back colours matched, highlighted and normal segments could not be told apart, and
  // every classification below would be meaningless.
  ASSERT_NE(GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_STATIC));
  CFormatedLine line;
  line.SetText(c.text.data(), static_cast<int>(c.text.size()));
  int result = 0;
  for (const Op& op : c.ops) {
    CSegmentsFormat format;
    format.SetColors(op.highlight);
    result = line.SetSegmentFormat(op.from, op.to, format);
  }
  EXPECT_EQ(result, c.lastResult);
  EXPECT_EQ(Bounds(line), c.bounds);
  EXPECT_EQ(Highlighted(line), c.highlighted);
}

std::vector<Op> NineHits() {
  std::vector<Op> ops;
  // Marks [1,2), [3,4) up to [17,18): nine one-character ranges, each adding two bounds.
  for (int i = 0; i < 9; ++i) ops.push_back({2 * i + 1, 2 * i + 2, true});
  return ops;
}

std::vector<int> NineHitBounds() {
  std::vector<int> bounds;
  // Bounds 0 through 18 plus the line end 30 give nineteen segments; the last one spans [18,30)
  // and stays unmarked.
  for (int i = 0; i <= 18; ++i) bounds.push_back(i);
  bounds.push_back(30);
  return bounds;
}

// Segments 1, 3, ..., 17 are marked, and also alsoMarked when given.
std::vector<bool> NineHitMarks(int alsoMarked = -1) {
  std::vector<bool> marks;
  for (int i = 0; i < 19; ++i) marks.push_back(i % 2 == 1 || i == alsoMarked);
  return marks;
}

std::vector<Op> With(std::vector<Op> ops, Op last) {
  ops.push_back(last);
  return ops;
}

constexpr std::u16string_view Ten = u"0123456789";
constexpr std::u16string_view Thirty = u"012345678901234567890123456789";

// TwentiethRefused adds only bound 25, because 18 already exists, yet twenty segments exceed the
// cap. ExistingBoundsStillAllowed adds no bound and only recolours segment 2. In
// SplitTailKeepsColours, bounds 0,2,4,6,8,10 become 0,2,3,4,6,7,8,10, and [2,3) and [7,8) keep
// their highlight.
INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentFormatTest,
    ::testing::Values(
        SegmentCase{"Middle", Ten, {{3, 6, true}}, 0, {0, 3, 6, 10}, {false, true, false}},
        SegmentCase{"Reversed", Ten, {{6, 3, true}}, 0, {0, 3, 6, 10}, {false, true, false}},
        SegmentCase{"Whole", Ten, {{0, 10, true}}, 0, {0, 10}, {true}},
        SegmentCase{"ClampedToTheLine", Ten, {{-5, 100, true}}, 0, {0, 10}, {true}},
        SegmentCase{"ToAtLastCharacterStays", Ten, {{0, 9, true}}, 0, {0, 9, 10}, {true, false}},
        SegmentCase{"EmptyRange", Ten, {{5, 5, true}}, 0, {0, 10}, {false}},
        SegmentCase{"FromAtEnd", Ten, {{10, 12, true}}, 0, {0, 10}, {false}},
        SegmentCase{"BeyondTheLine", Ten, {{12, 15, true}}, -2, {0, 10}, {false}},
        SegmentCase{"BeforeTheLine", Ten, {{-4, -1, true}}, -2, {0, 10}, {false}},
        SegmentCase{"EmptyLine", u"", {{0, 5, true}}, 0, {0, 0}, {false}},
        SegmentCase{"OnExistingBounds", Ten, {{2, 8, true}, {2, 8, false}}, 0, {0, 2, 8, 10}, {false, false, false}},
        // Splitting a marked segment: the part behind the new range keeps its highlight.
        SegmentCase{"SplitTailKeepsColours",
                    Ten,
                    {{2, 4, true}, {6, 8, true}, {3, 7, false}},
                    0,
                    {0, 2, 3, 4, 6, 7, 8, 10},
                    {false, true, false, false, false, true, false}},
        SegmentCase{"NineteenSegments", Thirty, NineHits(), 0, NineHitBounds(), NineHitMarks()},
        // A range that needs more than nineteen segments is refused and changes nothing.
        SegmentCase{"TwentyFirstRefused", Thirty, With(NineHits(), {20, 22, true}), -2, NineHitBounds(),
                    NineHitMarks()},
        SegmentCase{"TwentiethRefused", Thirty, With(NineHits(), {18, 25, true}), -2, NineHitBounds(), NineHitMarks()},
        SegmentCase{"ExistingBoundsStillAllowed", Thirty, With(NineHits(), {2, 3, true}), 0, NineHitBounds(),
                    NineHitMarks(2)}),
    [](const ::testing::TestParamInfo<SegmentCase>& info) { return info.param.name; });

using FormatedLineTest = DeviceTest;

// SetText without a length reads up to the terminator and keeps only the first 99 units, leaving
// one segment [0,99).
TEST_F(FormatedLineTest, SetTextKeepsAtMostNinetyNineCharacters) {
  const std::u16string text(150, u'z');
  CFormatedLine line;
  line.SetText(text.c_str());
  EXPECT_EQ(line.Length(), 99);
  EXPECT_EQ(std::u16string(line.Text()), text.substr(0, 99));
  EXPECT_EQ(Bounds(line), (std::vector<int>{0, 99}));
}

TEST_F(FormatedLineTest, FindWordEndIncludesTheDelimiter) {
  CFormatedLine line;
  line.SetText(u"ab cd\tef");
  // Each pair is a position and its expected word end, which lies just past the space or tab
  // delimiter: positions 0 to 2 give 3. The last word has no delimiter and is expected at 9, one
  // past the 8-unit line.
  const std::pair<int, int> cases[] = {{0, 3}, {1, 3}, {2, 3}, {3, 6}, {6, 9}, {7, 9}};
  for (const auto& [position, wordEnd] : cases) {
    bool end = true;
    EXPECT_EQ(line.FindWordEnd(position, end), wordEnd) << position;
    EXPECT_FALSE(end) << position;
  }
  // Positions outside 0..7 return 0 and set the end flag, which in-range positions clear.
  for (int position : {-1, 8, 20}) {
    bool end = true;
    EXPECT_EQ(line.FindWordEnd(position, end), 0) << position;
    EXPECT_TRUE(end) << position;
  }
}

}  // namespace
