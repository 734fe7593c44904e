/*
 * Checks CMyString, a narrow string that tracks its length and a capacity with slack, together
 * with the free conversion and lower-casing helpers. Most tests run tables of inputs through the
 * public calls and compare text, length and capacity. The capacity numbers pin down the growth
 * rule: 32 spare bytes when built from narrow text, none when built from wide text, and n + 2
 * after Reserve(n). The last test starts a device with the Windows-1252 code page, and there
 * narrow text lowers and converts byte by byte.
 */
#include "layout/MyString.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <string_view>

#include "support/DeviceFixture.h"

namespace {

// A string that never allocated has a null Text(), so it is mapped to "<null>". This lets
// EXPECT_EQ compare and print it, and keeps it apart from an allocated "".
std::string_view TextOf(const CMyString& s) { return s.Text() == nullptr ? "<null>" : s.Text(); }

// An empty CMyString holds no buffer at all, whether it was built from nothing, from null or from
// "".
void ExpectEmpty(const CMyString& s) {
  EXPECT_EQ(s.Text(), nullptr);
  EXPECT_EQ(s.Length(), 0);
  EXPECT_EQ(s.Capacity(), 0);
}

TEST(MyString, ConstructionSetsLengthAndCapacity) {
  ExpectEmpty(CMyString());
  ExpectEmpty(CMyString(static_cast<const char*>(nullptr)));
  ExpectEmpty(CMyString(""));
  ExpectEmpty(CMyString(static_cast<const WCHAR*>(nullptr)));
  ExpectEmpty(CMyString(u""));

  // Narrow input gets length + 32 capacity, and wide input gets exactly its narrow byte length, so
  // the two three-byte characters give 6. Copies keep the capacity of their source, 35 and 2.
  const struct {
    CMyString made;
    std::string_view text;
    int capacity;
  } cases[] = {
      {CMyString("abc"), "abc", 3 + 32},
      {CMyString(u"abc"), "abc", 3},
      // A wide character may need three bytes; the narrow text holds all of them.
      {CMyString(u"\u20AC\u20AC"), "\xE2\x82\xAC\xE2\x82\xAC", 6},
      {CMyString(CMyString("abc")), "abc", 35},
      {CMyString(CMyString(u"xy")), "xy", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(TextOf(c.made), c.text);
    EXPECT_EQ(c.made.Length(), static_cast<int>(c.text.size()));
    EXPECT_EQ(c.made.Capacity(), c.capacity);
  }
}

TEST(MyString, AssignmentReplacesAndSurvivesAliasing) {
  CMyString s("first");
  // Wide assignment sizes the buffer to the text (4), while narrow assignment adds the spare: 6 +
  // 32 = 38.
  s = u"wide";
  EXPECT_EQ(TextOf(s), "wide");
  EXPECT_EQ(s.Capacity(), 4);
  s = "narrow";
  EXPECT_EQ(s.Capacity(), 38);
  // Both this line and the Text() assignment make the source alias the target, and the text must
  // come through unchanged.
  s = s;
  EXPECT_EQ(TextOf(s), "narrow");
  s = s.Text();
  EXPECT_EQ(TextOf(s), "narrow");
  s = CMyString();
  ExpectEmpty(s);
}

TEST(MyString, ReserveKeepsCutsOrDiscards) {
  CMyString s("abcdef");
  // Reserve(n, false) sets capacity to n + 2 and cuts longer text, so 3 gives 5.
  ASSERT_TRUE(s.Reserve(3, false));
  EXPECT_EQ(TextOf(s), "abcd");  // capacity + 1 characters
  EXPECT_EQ(s.Capacity(), 5);

  CMyString d("abcdef");
  // With discard set, the text is emptied but the buffer stays, so Text() is "" rather than null
  // and capacity is 10 + 2.
  ASSERT_TRUE(d.Reserve(10, true));
  EXPECT_EQ(TextOf(d), "");
  EXPECT_EQ(d.Length(), 0);
  EXPECT_EQ(d.Capacity(), 12);

  // A negative size is refused and leaves the buffer as it was.
  EXPECT_FALSE(d.Reserve(-5, false));
  EXPECT_EQ(d.Capacity(), 12);
}

// Growth happens when length + count + 1 for the terminator reaches the capacity. The new capacity
// is then 32 + old length + count + 1 + 2. Wide-built strings have no slack, so 3 + 1 + 1 = 5
// against 3 grows to 39.
TEST(MyString, AppendGrowsOnlyWhenTheTextReachesTheCapacity) {
  const struct {
    bool fromWide;
    int length;
    int count;
    bool grows;
    int capacity;  // afterwards
  } cases[] = {
      {false, 31, 1, false, 63},                    // 33 < 63
      {false, 31, 30, false, 63},                   // 62 < 63
      {false, 31, 31, true, 32 + 31 + 31 + 1 + 2},  // 63 reaches 63
      {true, 3, 1, true, 32 + 3 + 1 + 1 + 2},       // no slack
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fromWide << " " << c.length << "+" << c.count);
    const std::string start(static_cast<std::size_t>(c.length), 'a');
    CMyString s = c.fromWide ? CMyString(std::u16string(start.begin(), start.end()).c_str()) : CMyString(start.c_str());
    // The old pointer is only compared afterwards, to tell whether the buffer was reallocated.
    const char* before = s.Text();
    const std::string more(static_cast<std::size_t>(c.count), 'b');
    // A count of -1 appends up to the terminator.
    s.Append(more.c_str(), -1);
    EXPECT_EQ(TextOf(s), start + more);
    EXPECT_EQ(s.Capacity(), c.capacity);
    EXPECT_EQ(s.Text() != before, c.grows);
  }
}

TEST(MyString, AppendCountsAndNothingCases) {
  CMyString s;
  // A null source, empty text and a zero count are all no-ops that allocate nothing.
  s.Append(nullptr, 3);
  s.Append("", -1);
  s.Append("abc", 0);
  ExpectEmpty(s);
  // A count of 2 takes only the first two characters. The first growth from empty gives 32 + 0 + 2
  // + 1 + 2 = 37.
  s.Append("xyz", 2);
  EXPECT_EQ(TextOf(s), "xy");
  EXPECT_EQ(s.Capacity(), 32 + 0 + 2 + 1 + 2);
  s.Append(s.Text(), -1);
  EXPECT_EQ(TextOf(s), "xyxy");
  CMyString full(std::string(40, 'q').c_str());
  // The capacity is 72, and 40 + 40 + 1 = 81 reaches it, so the copy must come out whole even
  // though its source lies in the buffer being replaced.
  full.Append(full.Text(), -1);  // grows while reading its own text
  EXPECT_EQ(TextOf(full), std::string(80, 'q'));
}

TEST(MyString, AppendNumber) {
  const struct {
    int value;
    std::string_view text;
  } cases[] = {{-42, "[-42"}, {0, "[0"}, {7, "[7"}, {INT_MIN, "[-2147483648"}, {INT_MAX, "[2147483647"}};
  // INT_MIN is listed because its magnitude cannot be negated within int.
  for (const auto& c : cases) {
    CMyString s("[");
    s.AppendNumber(c.value);
    EXPECT_EQ(TextOf(s), c.text);
  }
}

TEST(MyString, GetWide) {
  CMyString empty("");
  // GetWide gives null for empty text, just as Text() does for a string that never allocated.
  EXPECT_EQ(empty.GetWide(), nullptr);
  CMyString s("h\xE2\x82\xAC");
  EXPECT_EQ(std::u16string_view(s.GetWide()), u"h\u20AC");
  // After Append, GetWide must reflect the new text, so no stale wide copy may be returned.
  s.Append("!", -1);
  EXPECT_EQ(std::u16string_view(s.GetWide()), u"h\u20AC!");
}

TEST(MyString, IsEqual) {
  CMyString reserved;
  reserved.Reserve(4, true);
  const struct {
    CMyString a;
    CMyString b;
    bool equal;
  } cases[] = {
      {CMyString(), CMyString(""), true},
      {CMyString(), reserved, true},
      {CMyString(), CMyString("a"), false},
      {CMyString("a"), CMyString(), false},
      {CMyString("Book"), CMyString("book"), false},
      {CMyString("book"), CMyString(u"book"), true},
      {CMyString("book"), CMyString("books"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(TextOf(c.a)) + " vs " + std::string(TextOf(c.b)));
    EXPECT_EQ(CMyString::IsEqual(c.a, c.b), c.equal);
  }
  EXPECT_TRUE(CMyString::IsEqual(cases[4].a, cases[4].a));
}

TEST(MyString, SplitAtLast) {
  const std::string longName(300, 'n');
  const struct {
    std::string text;
    char character;
    bool before;
    std::string result;
  } cases[] = {
      {"book.v2.pdf", '.', false, "pdf"}, {"README", '.', false, "README"},
      {"name.", '.', false, "<null>"},    {"/home/u/docs/" + longName + ".txt", '/', true, "/home/u/docs"},
      {"/a", '/', true, "<null>"},        {"docs/", '/', true, "docs"},
      {"", '.', false, "<null>"},
  };
  // With before false the result is the text after the last character, and the whole text when the
  // character is absent. With before true it is the text before that character. An empty side
  // comes back null with length 0, as with "name." and "/a". The 300-character name checks that a
  // long part after the separator still yields the full part before it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const CMyString s(c.text.c_str());
    const CMyString part = s.SplitAtLast(c.character, c.before);
    EXPECT_EQ(TextOf(part), c.result);
    EXPECT_EQ(part.Length(), c.result == "<null>" ? 0 : static_cast<int>(c.result.size()));
  }
  EXPECT_EQ(TextOf(CMyString("/x/y.txt").AfterLast('/')), "y.txt");
}

TEST(MyString, WideToNarrow) {
  // A null source converts to an empty string.
  EXPECT_EQ(WideToNarrow(nullptr, 3), "");
  const struct {
    std::u16string_view wide;
    int count;
    std::string_view narrow;
  } cases[] = {
      {u"abc", 0, ""},
      {u"abc", -4, "abc"},
      {u"abc", 2, "ab"},
      {u"\u20ACuro", -1, "\xE2\x82\xACuro"},
      {u"\U0001F600", -1, "\xF0\x9F\x98\x80"},
  };
  // A count of 0 yields nothing, any negative count converts up to the terminator, and a surrogate
  // pair becomes one four-byte sequence.
  for (const auto& c : cases) EXPECT_EQ(WideToNarrow(c.wide.data(), c.count), c.narrow);
}

TEST(MyString, NarrowToWide) {
  EXPECT_EQ(NarrowToWide(nullptr, -1), u"");
  const struct {
    const char* narrow;
    int count;
    std::u16string_view wide;
  } cases[] = {
      {"doc.pdf", -1, u"doc.pdf"},
      {"d\xC3\xB3"
       "c",
       -1, u"d\u00F3c"},
      {"doc.pdf", 3, u"doc"},
      {"doc.pdf", 0, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.narrow);
    EXPECT_EQ(NarrowToWide(c.narrow, c.count), c.wide);
  }
}

TEST(MyString, LowerWide) {
  const struct {
    std::u16string_view text;
    std::u16string_view lower;
  } cases[] = {
      {u"\u00C4\u0416\u03A3 ABC xyz 1.", u"\u00E4\u0436\u03C3 abc xyz 1."},
      {u"\u0130\u212A", u"ik"},                            // simple lower cases
      {u"\U00010400\U00010401", u"\U00010428\U00010429"},  // surrogate pairs
      {u"\xD801Q", u"\xD801q"},                            // a lone surrogate stays
  };
  // Lowering is done in place. A surrogate pair is lowered as one code point, and a lone surrogate
  // is kept while the character after it is still lowered.
  for (const auto& c : cases) {
    std::u16string text(c.text);
    LowerWide(text.data());
    EXPECT_EQ(text, c.lower);
  }
  // A null pointer must be accepted.
  LowerWide(nullptr);
}

TEST(MyString, LowerNarrowUtf8) {
  const struct {
    std::string_view text;
    std::string_view lower;
  } cases[] = {
      {"\xC3\x84\xD0\x96\xCE\xA3 PDF", "\xC3\xA4\xD0\xB6\xCF\x83 pdf"},  // Ä Ж Σ
      {"\xC4\xB0X", "\xC4\xB0x"},                                        // İ lowers to one byte: stays
      {"\xE2\x84\xAA", "\xE2\x84\xAA"},                                  // Kelvin sign lowers to one byte: stays
      {"\xC9t\xC9", "\xE9t\xE9"},                                        // stray É becomes stray é
      {"\xC1\x80\x80", "\xC1\x80\x80"},                                  // stray Á would start a sequence as á
      {"\xF0\x8A\x80\x80", "\xF0\x8A\x80\x80"},                          // stray Š would complete one as š
  };
  // Because lowering is in place, a sequence changes only when its lower form has the same byte
  // length. Bytes outside any valid sequence are lowered one by one, unless the new byte would
  // join a neighbour into a valid sequence.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    std::string text(c.text);
    LowerNarrow(text.data());
    EXPECT_EQ(text, c.lower);
  }
  LowerNarrow(nullptr);
}

// A stray byte kept because of a neighbour that a later stray byte's change frees is lowered too,
// so lower-cased text lower-cases to itself.
TEST(MyString, LowerNarrowUtf8LowersToItself) {
  const struct {
    std::string_view text;
    std::string_view lower;
  } cases[] = {
      // Stray À would start a sequence as à with the stray Ÿ after it, until Ÿ becomes ÿ.
      {"\xC0\xAF\x9F\xA0", "\xE0\xAF\xFF\xA0"},
      // The input the code-page fuzz target found it with.
      {std::string_view("F\x81\0,)\0\0\0\0\0\x8D\x8F\x90\x9D\xC0\xAF\x9F\xA0\xC0\xC1\xF5\xFF\xED", 23),
       std::string_view("f\x81\0,)\0\0\0\0\0\x8D\x8F\x90\x9D\xE0\xAF\xFF\xA0\xE0\xE1\xF5\xFF\xED", 23)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    std::string text(c.text);
    // The explicit length carries the embedded zero bytes through. The second call checks that the
    // result lowers to itself.
    LowerNarrow(text.data(), static_cast<int>(text.size()));
    EXPECT_EQ(text, c.lower);
    LowerNarrow(text.data(), static_cast<int>(text.size()));
    EXPECT_EQ(text, c.lower);
  }
}

class MyStringDeviceTest : public DeviceTest {};

TEST_F(MyStringDeviceTest, LowerNarrowWindows1252) {
  // Under this code page every byte lowers on its own and GetWide maps bytes through the page. A
  // wide character with no byte in the page becomes '?'.
  StartDevice(nullptr, CodePage::Windows1252);
  std::string text = "\xC4\x8A\x9F\xD0 ABC";  // Ä Š Ÿ Ð
  LowerNarrow(text.data());
  EXPECT_EQ(text, "\xE4\x9A\xFF\xF0 abc");
  CMyString s("\x80uro");
  EXPECT_EQ(std::u16string_view(s.GetWide()), u"\u20ACuro");
  EXPECT_EQ(TextOf(CMyString(u"\u20AC\u0100")), "\x80?");
}

}  // namespace
