/*
 * Tests the code-page layer: MultiByteToWideChar and WideCharToMultiByte under UTF-8 and
 * Windows-1252, the ANSI helpers that follow the code page the device was started with, and the
 * byte-counting helpers CompleteSequenceLength, WideCountToByteCount and DecodedText. Before
 * StartDevice is called, the ANSI code page is UTF-8. Once a test starts the device with
 * Windows-1252, the helpers use that code page for the rest of the test. Invalid UTF-8 decodes
 * byte by byte as Windows-1252, and every helper that counts bytes must agree with that decoding.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "support/DeviceFixture.h"

namespace {

using namespace std::string_literals;

// Two passes: the call with null output returns the needed size, and the second call fills a
// string of exactly that size. Empty input gives a size of 0 and an empty result.
std::u16string Decode(UINT codePage, std::string_view bytes) {
  const int units = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string wide(static_cast<std::size_t>(units), u'\0');
  EXPECT_EQ(MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), units), units);
  return wide;
}

// The same two-pass sizing as Decode, in the other direction.
std::string Encode(UINT codePage, std::u16string_view wide) {
  const int bytes =
      WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(bytes), '\0');
  EXPECT_EQ(WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), narrow.data(), bytes, nullptr,
                                nullptr),
            bytes);
  return narrow;
}

class CodePageTest : public DeviceTest {};

// A plain TEST with no fixture, so no device is started and ANSI falls back to UTF-8.
TEST(CodePageNoDevice, AnsiIsUtf8WithoutDevice) {
  EXPECT_EQ(GetACP(), CP_UTF8);
  EXPECT_EQ(AnsiToWide("\xE2\x82\xAC"), u"\u20AC");
}

TEST_F(CodePageTest, AnsiFollowsTheDevice) {
  EXPECT_EQ(GetACP(), CP_UTF8);
  StartDevice(nullptr, CodePage::Windows1252);
  EXPECT_EQ(GetACP(), CP_1252);
  EXPECT_EQ(AnsiToWide("\x80\xE9"), u"\u20AC\u00E9");
  // U+0100 has no Windows-1252 byte, so it becomes '?'.
  EXPECT_EQ(WideToAnsi(u"\u20AC\u00E9\u0100"), "\x80\xE9?");
}

TEST_F(CodePageTest, ValidUtf8RoundTripsByteForByte) {
  const struct {
    std::string_view bytes;
    std::u16string_view wide;
  } cases[] = {
      {"plain ascii", u"plain ascii"},
      {"za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87", u"za\u017C\u00F3\u0142\u0107"},
      {"\xE2\x82\xAC 5", u"\u20AC 5"},
      {"\xE6\x97\xA5\xE6\x9C\xAC", u"\u65E5\u672C"},
      {"\xF0\x9F\x98\x80!", u"\U0001F600!"},
      {"\xC2\x81", u"\u0081"},
      {std::string_view("a\0b", 3), std::u16string_view(u"a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.bytes));
    EXPECT_EQ(Decode(CP_UTF8, c.bytes), c.wide);
    EXPECT_EQ(Encode(CP_UTF8, c.wide), c.bytes);
    // CP_ACP decodes as UTF-8 here because this test never starts the device with another code
    // page.
    EXPECT_EQ(Decode(CP_ACP, c.bytes), c.wide);
  }
}

TEST_F(CodePageTest, Windows1252RoundTripsEveryByte) {
  std::string all;
  // All 256 byte values, NUL included. Decode passes an explicit length, so the embedded NUL is
  // kept.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::u16string wide = Decode(CP_1252, all);
  ASSERT_EQ(wide.size(), 256u);
  EXPECT_EQ(wide[0x80], u'\u20AC');
  EXPECT_EQ(wide[0x8A], u'\u0160');
  EXPECT_EQ(wide[0x9F], u'\u0178');
  // The five bytes that Windows-1252 leaves undefined map to the control character of the same
  // number, which keeps the round trip lossless.
  for (int undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(wide[undefined], undefined);
  EXPECT_EQ(wide[0xE9], u'\u00E9');
  EXPECT_EQ(Encode(CP_1252, wide), all);
}

// Each byte that cannot begin or continue a valid sequence decodes as its Windows-1252 character.
// In E2 82 z, the letter cuts the sequence short, so E2 gives U+00E2, 82 gives U+201A and z stays.
TEST_F(CodePageTest, StrayBytesDecodeAsWindows1252) {
  const struct {
    std::string_view bytes;
    std::u16string_view wide;
  } cases[] = {
      {"\x80", u"\u20AC"},                                          // stray continuation
      {"\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},  // undefined in 1252
      {"\x9F", u"\u0178"},
      {"a\xE9z", u"a\u00E9z"},                            // Latin-1 text
      {"\xC3", u"\u00C3"},                                // truncated at the end
      {"\xE2\x82z", u"\u00E2\u201Az"},                    // truncated before a letter
      {"\xC0\xAF", u"\u00C0\u00AF"},                      // overlong
      {"\xE0\x80\x80", u"\u00E0\u20AC\u20AC"},            // overlong
      {"\xED\xA0\x80", u"\u00ED\u00A0\u20AC"},            // surrogate
      {"\xF4\x90\x80\x80", u"\u00F4\u0090\u20AC\u20AC"},  // beyond U+10FFFF
      {"\xF5\xFF", u"\u00F5\u00FF"},                      // never valid
      {"\xC3\xA9\xE9", u"\u00E9\u00E9"},                  // valid then stray
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.bytes));
    const std::u16string wide = Decode(CP_UTF8, c.bytes);
    EXPECT_EQ(wide, c.wide);
    // The text survives encoding; the bytes come back as valid UTF-8.
    const std::string encoded = Encode(CP_UTF8, wide);
    EXPECT_EQ(Decode(CP_UTF8, encoded), wide);
    // Every stray byte made exactly one unit, so counting all of the units must cover the whole
    // input.
    EXPECT_EQ(WideCountToByteCount(c.bytes, static_cast<int>(wide.size())), static_cast<int>(c.bytes.size()));
  }
}

TEST_F(CodePageTest, DeviceConventions) {
  // -1 counts the terminator; null or zero-sized output asks for the size.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "h\xE2\x82\xAC", -1, nullptr, 0), 3);
  WCHAR wide[3] = {u'x', u'x', u'x'};
  // Output room for 2 units when 3 are needed fails with 0.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "h\xE2\x82\xAC", -1, wide, 2), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "h\xE2\x82\xAC", -1, wide, 3), 3);
  EXPECT_EQ(std::u16string_view(wide, 3), std::u16string_view(u"h\u20AC\0", 3));

  // 1 byte for "h", 3 for the euro sign and 1 for the terminator make 5.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"h\u20AC", -1, nullptr, 0, nullptr, nullptr), 5);
  char narrow[5];
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"h\u20AC", -1, narrow, 4, nullptr, nullptr), 0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"h\u20AC", -1, narrow, 5, nullptr, nullptr), 5);
  EXPECT_STREQ(narrow, "h\xE2\x82\xAC");

  // Each of these returns 0: a zero count, a null source, code page 932, and a length below -1.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 0, nullptr, 0), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, nullptr, -1, nullptr, 0), 0);
  EXPECT_EQ(MultiByteToWideChar(932, 0, "abc", -1, nullptr, 0), 0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"abc", -2, nullptr, 0, nullptr, nullptr), 0);
}

TEST_F(CodePageTest, EncodingCharactersTheCodePageLacks) {
  BOOL used = TRUE;
  char out[4] = {};
  EXPECT_EQ(WideCharToMultiByte(CP_1252, 0, u"\u20AC", 1, out, 4, nullptr, &used), 1);
  EXPECT_EQ(out[0], '\x80');
  // Every character had a byte in the code page, so the flag is cleared.
  EXPECT_EQ(used, FALSE);
  // A surrogate pair is one character, so one default character.
  EXPECT_EQ(WideCharToMultiByte(CP_1252, 0, u"\u0100\U0001F600", 3, out, 4, "#", &used), 2);
  EXPECT_EQ(std::string_view(out, 2), "##");
  EXPECT_EQ(used, TRUE);
  // A lone surrogate cannot be written in UTF-8.
  EXPECT_EQ(Encode(CP_UTF8, u"\xD800z"), "\xEF\xBF\xBDz");
}

// Returns the length of the prefix that ends on a character boundary. A tail that could still
// become valid is held back for the next chunk: "ab\xE2\x82" gives 2. A tail that can never be
// valid counts as stray bytes: "ab\xE0\x80" gives 4.
TEST_F(CodePageTest, CompleteSequenceLengthCarriesUnfinishedSequences) {
  const struct {
    std::string_view bytes;
    int complete;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"ab\xE2", 2},
      {"ab\xE2\x82", 2},
      {"ab\xE2\x82\xAC", 5},
      {"ab\xF0\x9F\x98", 2},
      {"\xC3", 0},
      {"ab\xE0\x80", 4},  // overlong: never completes
      {"ab\xED\xA0", 4},  // surrogate
      {"ab\xF4\x90", 4},  // beyond U+10FFFF
      {"ab\xC0", 3},      // never a lead byte
      {"a\x80\x80\x80", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.bytes));
    EXPECT_EQ(CompleteSequenceLength(c.bytes), c.complete);
  }
  StartDevice(nullptr, CodePage::Windows1252);
  // Under Windows-1252 every byte is a whole character, so nothing is held back.
  EXPECT_EQ(CompleteSequenceLength("ab\xE2\x82"), 4);
}

TEST_F(CodePageTest, ChunksWithCarriedTailsDecodeLikeTheWhole) {
  const std::string text = "A\xE2\x82\xAC\xF0\x9F\x98\x80 \xE9t\xE9 \xE2\x82 \xC3\xA9\xF0\x9F";
  const std::u16string whole = AnsiToWide(text);
  // Each cut, from 0 through the full length, is tried. The held-back tail of the first chunk is
  // put in front of the second chunk.
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    SCOPED_TRACE(cut);
    const std::string_view first = std::string_view(text).substr(0, cut);
    const auto complete = static_cast<std::size_t>(CompleteSequenceLength(first));
    const std::string second = std::string(first.substr(complete)) + text.substr(cut);
    EXPECT_EQ(AnsiToWide(first.substr(0, complete)) + AnsiToWide(second), whole);
  }
}

// The bytes that produce the first wideCount units. For "a", the euro sign and "b", a count of 2
// gives 1 + 3 = 4, and any count past the end gives 5. A count that stops between the halves of a
// surrogate pair takes the whole four-byte character.
TEST_F(CodePageTest, WideCountToByteCountFollowsTheDecoder) {
  const struct {
    std::string_view narrow;
    int wideCount;
    int bytes;
  } cases[] = {
      {"a\xE2\x82\xAC"
       "b",
       0, 0},
      {"a\xE2\x82\xAC"
       "b",
       1, 1},
      {"a\xE2\x82\xAC"
       "b",
       2, 4},
      {"a\xE2\x82\xAC"
       "b",
       3, 5},
      {"a\xE2\x82\xAC"
       "b",
       9, 5},
      {"x\xF0\x9F\x98\x80y", 2, 5},  // inside the pair: the whole character
      {"x\xF0\x9F\x98\x80y", 3, 5},
      {"x\xF0\x9F\x98\x80y", 4, 6},
      {"\xE9\x80"
       "a",
       2, 2},  // stray bytes are one unit each
      {"\xE2\x82"
       "a",
       2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.narrow) + " " + std::to_string(c.wideCount));
    EXPECT_EQ(WideCountToByteCount(c.narrow, c.wideCount), c.bytes);
  }
  StartDevice(nullptr, CodePage::Windows1252);
  // Under Windows-1252 each byte is one unit, so 2 units are 2 bytes.
  EXPECT_EQ(WideCountToByteCount("a\xE2\x82\xAC"
                                 "b",
                                 2),
            2);
}

// DecodedText decodes as AnsiToWide and counts bytes as WideCountToByteCount for every count.
void ExpectDecodedAlike(DecodedText& decoded, std::string_view narrow) {
  decoded.Decode(narrow);
  const std::u16string wide = AnsiToWide(narrow);
  ASSERT_EQ(std::u16string(decoded.Wide()), wide);
  // Counts go from -1 to two past the end, so negative and out-of-range counts must also match.
  for (int count = -1; count <= static_cast<int>(wide.size()) + 2; ++count) {
    ASSERT_EQ(decoded.ByteCount(count), WideCountToByteCount(narrow, count)) << "count " << count;
  }
}

TEST_F(CodePageTest, DecodedTextCountsBytesAsTheDecoder) {
  const std::string cases[] = {
      "",
      "plain ASCII, longer than one block of eight bytes\r\n",
      "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC na\xC3\xAFve",              // two and three bytes
      "x\xF0\x9F\x98\x80y and after the pair, ASCII in blocks",   // a surrogate pair
      "eight ok\xF0\x9D\x84\x9E\xF0\x9D\x84\x9E",                 // pairs after a whole block
      "\x80\xE9\xFF stray \xE2\x82 truncated \xC0\xAF overlong",  // stray bytes, one unit each
      "\xED\xA0\x80 an encoded surrogate, \xF4\x90\x80\x80 beyond U+10FFFF",
      "NUL\0inside\0\0"s + "\xC3\xA9",
      "ends inside a sequence \xF0\x9F\x98",
  };
  DecodedText decoded;
  for (const std::string& narrow : cases) {
    SCOPED_TRACE(narrow);
    ExpectDecodedAlike(decoded, narrow);
  }
  // Random bytes, mostly ASCII with lead, continuation and stray bytes among them; the object is
  // used again for texts of every length.
  std::mt19937 random(5);
  const std::string pool = "ab \n\r\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x80\xBF\xC0\xFF";
  for (int i = 0; i < 300; ++i) {
    std::string narrow;
    const std::size_t length = random() % 64;
    // About one byte in three comes from the pool, and the rest are 'a'.
    for (std::size_t k = 0; k < length; ++k) narrow += random() % 3 == 0 ? pool[random() % pool.size()] : 'a';
    SCOPED_TRACE(::testing::Message() << "random " << i);
    ExpectDecodedAlike(decoded, narrow);
  }
  // The same object is reused after the switch to Windows-1252, so nothing it kept from the UTF-8
  // runs may change its results.
  StartDevice(nullptr, CodePage::Windows1252);
  for (const std::string& narrow : cases) {
    SCOPED_TRACE("1252 " + narrow);
    ExpectDecodedAlike(decoded, narrow);
  }
}

// Text from the PDF engine comes as UTF-8; under Windows-1252 each character becomes its byte, or
// its closest form where the code page lacks it, and never vanishes.
TEST_F(CodePageTest, Utf8ToAnsiFitsWhatWindows1252Lacks) {
  const std::string utf8 =
      "June 03\u2013"
      "05, 5 \u20AC, \u201Cquoted\u201D \u2026 "  // in the code page
      "\uFB01le \u014Dmega \u2212"
      "1 \u2010 x\u2032 \u2009|\u25CF \u03B1";  // closest forms
  // On a UTF-8 device the text comes back unchanged.
  EXPECT_EQ(Utf8ToAnsi(utf8), utf8) << "UTF-8 devices take the text as it is";
  StartDevice(nullptr, CodePage::Windows1252);
  EXPECT_EQ(Utf8ToAnsi(utf8),
            "June 03\x96"
            "05, 5 \x80, \x93quoted\x94 \x85 "
            "file omega -1 - x'  |\x95 ?");
  // A byte that is not valid UTF-8 passes through as the same byte.
  EXPECT_EQ(Utf8ToAnsi("stray \xFF byte"), "stray \xFF byte");
}

}  // namespace
