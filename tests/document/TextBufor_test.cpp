/*
 * Tests CTextBufor, a growable byte buffer, through Append, Reserve, SetLength, RemoveRange and
 * CopyFrom, checking the text, the length and the allocated size each leaves behind. GetWide
 * decodes the bytes by the device's code page, so its test runs under DeviceTest, where
 * StartDevice switches the code page partway through. A buffer that holds nothing has a null text
 * and a length and size of zero; TextOf and ExpectCleared keep that state apart from an allocated
 * empty text.
 */
#include "document/TextBufor.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/DeviceFixture.h"

namespace {

// A null text prints as the marker "<null>", so a cleared buffer never compares equal to an
// allocated empty string "".
std::string_view TextOf(const CTextBufor& b) { return b.Text() == nullptr ? "<null>" : b.Text(); }

void ExpectCleared(const CTextBufor& b) {
  EXPECT_EQ(b.Text(), nullptr);
  EXPECT_EQ(b.Length(), 0);
  EXPECT_EQ(b.Size(), 0);
}

TEST(TextBufor, FirstAppendReservesTheSlack) {
  CTextBufor b;
  b.Append("x", 1);
  EXPECT_EQ(TextOf(b), "x");
  EXPECT_EQ(b.Length(), 1);
  // The first Append reserves 2048 bytes beyond the text: 2048 + 1 for "x" + 1 for the terminator
  // + 1 more gives 2051.
  EXPECT_EQ(b.Size(), 2048 + 1 + 1 + 1);
}

TEST(TextBufor, AppendGrowsWhenTheTextReachesTheSize) {
  const struct {
    int count;
    bool grows;
    int size;
  } cases[] = {
      {2048, false, 2051},                    // 1 + 2048 + 1 < 2051
      {2049, true, 2048 + 1 + 2049 + 1 + 1},  // 2051 reaches 2051
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    CTextBufor b;
    b.Append("a", 1);
    const char* before = b.Text();
    const std::string more(static_cast<std::size_t>(c.count), 'b');
    b.Append(more.c_str(), c.count);
    EXPECT_EQ(TextOf(b), "a" + more);
    EXPECT_EQ(b.Size(), c.size);
    // The text pointer changes only when the block is reallocated, so comparing pointers shows
    // whether growth happened.
    EXPECT_EQ(b.Text() != before, c.grows);
  }
}

TEST(TextBufor, AppendCounts) {
  CTextBufor b;
  // A null source, a count of -1 on an empty string, and a count of zero each add nothing and
  // leave the buffer unallocated.
  b.Append(nullptr, 4);
  b.Append("", -1);
  b.Append("abc", 0);
  ExpectCleared(b);
  b.Append("hello", -1);
  EXPECT_EQ(TextOf(b), "hello");
  b.Append("xyz", 2);
  EXPECT_EQ(TextOf(b), "helloxy");
  b.Append(std::string_view("q\0z", 3).data(), 3);  // a count copies bytes as they are
  EXPECT_EQ(b.Length(), 10);
  EXPECT_EQ(b.Text()[9], 'z');
}

TEST(TextBufor, ReserveKeepsCutsOrDiscards) {
  CTextBufor b;
  b.Append("abcdef", -1);
  // Reserve below the text's length cuts the text to fit: 3 bytes plus a terminator gives a size
  // of 4.
  ASSERT_EQ(b.Reserve(3, false), 1);
  EXPECT_EQ(TextOf(b), "abc");
  EXPECT_EQ(b.Length(), 3);
  EXPECT_EQ(b.Size(), 4);
  ASSERT_EQ(b.Reserve(10, true), 1);
  EXPECT_EQ(TextOf(b), "");
  EXPECT_EQ(b.Size(), 11);
  // A negative request returns 0 and leaves the block as it was.
  EXPECT_EQ(b.Reserve(-1, false), 0);
  EXPECT_EQ(b.Size(), 11);
}

TEST(TextBufor, FilledInPlaceThenSetLength) {
  CTextBufor none;
  none.SetLength(3);
  ExpectCleared(none);
  const struct {
    int length;
    std::string_view text;
  } cases[] = {{3, "wxy"}, {4, "wxyz"}, {9, "wxyz"}, {-1, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    CTextBufor b;
    ASSERT_EQ(b.Reserve(4, true), 1);
    std::string_view("wxyz").copy(b.Data(), 4);
    b.SetLength(c.length);
    EXPECT_EQ(TextOf(b), c.text);
    EXPECT_EQ(b.Length(), static_cast<int>(c.text.size()));
  }
}

TEST(TextBufor, RemoveRange) {
  const struct {
    int from;
    int keep;
    std::string_view text;  // "<null>": cleared
  } cases[] = {
      {0, 0, "abcdef"}, {2, 0, "cdef"}, {5, 0, "f"},  {6, 0, "<null>"},
      {9, 0, "<null>"}, {4, 1, "aef"},  {6, 2, "ab"}, {-3, 0, "abcdef"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << "," << c.keep);
    CTextBufor b;
    b.Append("abcdef", -1);
    b.RemoveRange(c.from, c.keep);
    EXPECT_EQ(TextOf(b), c.text);
    if (c.text == "<null>") {
      ExpectCleared(b);
    } else if (c.from > 0) {
      // After a real removal the block shrinks to the remaining text plus its terminator.
      EXPECT_EQ(b.Size(), static_cast<int>(c.text.size()) + 1);
    }
  }
  CTextBufor empty;
  empty.RemoveRange(3, 0);
  ExpectCleared(empty);
}

TEST(TextBufor, CopyFromTakesItsOwnBlock) {
  CTextBufor empty;
  CTextBufor target;
  target.Append("old", -1);
  target.CopyFrom(empty);
  ExpectCleared(target);

  CTextBufor source;
  source.Append("a", 1);
  source.Append("bc", -1);
  target.CopyFrom(source);
  EXPECT_EQ(TextOf(target), "abc");
  // The copy gets the source's size of 2051 in a separate block, so later changes to either side
  // do not affect the other.
  EXPECT_EQ(target.Size(), 2051);
  EXPECT_NE(target.Text(), source.Text());
  target.CopyFrom(target);
  EXPECT_EQ(TextOf(target), "abc");
}

class TextBuforDeviceTest : public DeviceTest {};

TEST_F(TextBuforDeviceTest, GetWide) {
  CTextBufor b;
  const WCHAR* wide = b.GetWide();
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide[0], u'\0');

  // UTF-8 bytes for a, €, an emoji outside the BMP and é decode to five UTF-16 units, including
  // the surrogate pair.
  b.Append("a\xE2\x82\xAC\xF0\x9F\x98\x80\xE9", -1);
  EXPECT_EQ(std::u16string_view(b.GetWide()), u"a\u20AC\U0001F600\u00E9");
  // The wide text follows later edits, so removing the first byte also removes 'a' from it.
  b.RemoveRange(1, 0);
  EXPECT_EQ(std::u16string_view(b.GetWide()), u"\u20AC\U0001F600\u00E9");

  StartDevice(nullptr, CodePage::Windows1252);
  CTextBufor latin;
  latin.Append("\x80\xE9", -1);
  // Under Windows-1252, byte 0x80 decodes as € and 0xE9 as é.
  EXPECT_EQ(std::u16string_view(latin.GetWide()), u"\u20AC\u00E9");
}

}  // namespace
