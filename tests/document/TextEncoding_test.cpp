#include "document/TextEncoding.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/codepage.h"
#include "support/DeviceFixture.h"
#include "support/EncodedText.h"

namespace {

using EncodingTest = DeviceTest;

std::u16string DecodedWhole(std::string_view bytes, std::string_view encoding) {
  const std::unique_ptr<TextCodec> codec = TextCodec::Make(encoding);
  if (codec == nullptr) return u"<no codec>";
  codec->Decode(bytes, true);
  return std::u16string(codec->Wide());
}

struct DetectionCase {
  const char* language;
  const char* encoding;
};

// Each language in the legacy encodings its readers use: the detected encoding reads the text back.
// Where two encodings of a script agree on every character of the sample (ISO-8859-2 and
// Windows-1250 on most Czech), either is right.
TEST_F(EncodingTest, DetectsLegacyEncodingsWellEnoughToReadTheTextBack) {
  const DetectionCase cases[] = {
      {"russian", "windows-1251"}, {"russian", "KOI8-R"},      {"greek", "windows-1253"}, {"greek", "ISO-8859-7"},
      {"polish", "windows-1250"},  {"polish", "ISO-8859-2"},   {"czech", "windows-1250"}, {"japanese", "Shift_JIS"},
      {"japanese", "EUC-JP"},      {"chinese", "GB18030"},     {"traditional", "Big5"},   {"korean", "EUC-KR"},
      {"hebrew", "windows-1255"},  {"arabic", "windows-1256"},
  };
  for (const DetectionCase& c : cases) {
    std::u16string text;
    for (const LanguageSample& sample : kLanguageSamples) {
      if (std::string_view(sample.language) == c.language) text = Repeated(sample.text, 6);
    }
    const std::string bytes = Encoded(text, c.encoding);
    ASSERT_FALSE(bytes.empty()) << c.language << " in " << c.encoding;
    const std::string detected = DetectEncoding(bytes, true);
    EXPECT_EQ(DecodedWhole(bytes, detected), text) << c.language << " in " << c.encoding << " read as " << detected;
  }
}

TEST_F(EncodingTest, ByteOrderMarksAndValidUtf8DecideWithoutTheDetector) {
  const struct {
    const char* name;
    std::string bytes;
    bool whole;
    const char* expected;
  } cases[] = {
      {"UTF-8 mark", "\xEF\xBB\xBF\xCF\xF0\xE8", true, "UTF-8"},
      {"UTF-16LE mark", std::string("\xFF\xFEW\0i\0n\0d\0", 10), true, "UTF-16LE"},
      {"UTF-16BE mark", std::string("\xFE\xFF\0W\0i\0n\0d", 10), true, "UTF-16BE"},
      {"ASCII", "Plain words.\n", true, "UTF-8"},
      {"empty", "", true, "UTF-8"},
      {"UTF-8", "\xD0\x92\xD0\xB5\xD1\x82\xD0\xB5\xD1\x80", true, "UTF-8"},
      {"UTF-8 cut at the sample's end", "abc \xE6\x97\xA5\xE6\x9C", false, "UTF-8"},
  };
  for (const auto& c : cases) EXPECT_EQ(DetectEncoding(c.bytes, c.whole), c.expected) << c.name;

  // Not UTF-8: a Latin text with one accented letter is read back by the detector's choice.
  const std::string naive = "A plain line with one na\xEFve word in it.";
  EXPECT_EQ(DecodedWhole(naive, DetectEncoding(naive, true)), u"A plain line with one na\u00EFve word in it.");
  // Six bytes of Shift_JIS tell the detector nothing: the device's code page is taken.
  const std::string unsure = "\x93\xFA\x96\x7B\x8C\xEA";
  EXPECT_EQ(DetectEncoding(unsure, true), "UTF-8");
  StartDevice(nullptr, CodePage::Windows1252);
  EXPECT_EQ(DetectEncoding(unsure, true), "windows-1252");
}

// Decoding stops before a character cut by the chunk's end, and every unit counts back to the
// bytes of whole characters, whatever the encoding and wherever the chunk ends.
TEST_F(EncodingTest, ChunksEndBetweenCharactersAndUnitsCountBackToBytes) {
  const std::u16string text = u"Ab\r\nВетер 風が黄色い葉 😀 바람 ж\n";
  for (const char* encoding : {"UTF-8", "UTF-16LE", "UTF-16BE", "Shift_JIS", "EUC-JP", "GB18030", "windows-1251"}) {
    std::u16string expected;
    for (const char16_t c : text) {
      const std::u16string one(1, c);
      // Each encoding is given the characters it has; the surrogate pair only where it is whole.
      if (!Encoded(one, encoding).empty() || (c >= 0xD800 && c < 0xE000)) expected += c;
    }
    if (Encoded(u"😀", encoding).empty()) expected.erase(expected.find(u"😀"), 2);
    const std::string bytes = Encoded(expected, encoding);
    ASSERT_FALSE(bytes.empty()) << encoding;
    const std::unique_ptr<TextCodec> codec = TextCodec::Make(encoding);
    ASSERT_NE(codec, nullptr) << encoding;
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
      const int used = codec->Decode(std::string_view(bytes).substr(0, cut), false);
      const std::u16string head(codec->Wide());
      ASSERT_TRUE(expected.starts_with(head)) << encoding << " cut at " << cut;
      ASSERT_EQ(bytes.substr(0, static_cast<std::size_t>(used)), Encoded(head, encoding))
          << encoding << " cut at " << cut;
      EXPECT_GE(cut - static_cast<std::size_t>(used), 0U);
      EXPECT_LT(cut - static_cast<std::size_t>(used), 4U) << "only an unfinished character waits";
    }
    codec->Decode(bytes, true);
    ASSERT_EQ(codec->Wide(), expected) << encoding;
    for (int units = 0; units <= static_cast<int>(expected.size()); ++units) {
      const std::size_t count = static_cast<std::size_t>(codec->ByteCount(units));
      // The count of a unit inside a surrogate pair takes the whole pair.
      const std::size_t whole =
          units > 0 && units < static_cast<int>(expected.size()) && (expected[units] & 0xFC00) == 0xDC00 ? units + 1
                                                                                                         : units;
      EXPECT_EQ(bytes.substr(0, count), Encoded(expected.substr(0, whole), encoding)) << encoding << " at " << units;
    }
  }
}

TEST_F(EncodingTest, LineEndsAreFoundInTheEncodingsUnits) {
  const struct {
    const char* encoding;
    std::string before;
    bool endsLine;
  } cases[] = {
      {"UTF-8", "a\n", true},
      {"UTF-8", "\r", true},
      {"UTF-8", "a", false},
      {"UTF-8", "", false},
      {"UTF-16LE", std::string("\n\0", 2), true},
      {"UTF-16LE", std::string("\r\0", 2), true},
      {"UTF-16LE", std::string("\0\n", 2), false},
      {"UTF-16LE", "\n", false},
      {"UTF-16BE", std::string("\0\n", 2), true},
      {"UTF-16BE", std::string("\n\0", 2), false},
      // The second byte of a Shift_JIS character is never a line end.
      {"Shift_JIS", "\x93\xFA", false},
      {"Shift_JIS", "\x93\xFA\n", true},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<TextCodec> codec = TextCodec::Make(c.encoding);
    ASSERT_NE(codec, nullptr) << c.encoding;
    EXPECT_EQ(codec->EndsWithLineEnd(c.before), c.endsLine) << c.encoding << " " << testing::PrintToString(c.before);
  }
}

// Converted screens keep every unit in its place, so the units the layout consumes count back.
TEST_F(EncodingTest, ConversionToTheCodePageKeepsEveryUnit) {
  const std::u16string text = u"Ветер 風 😀 \xD800 end";
  const std::string utf8 = ToAnsiUnitForUnit(text);
  std::u16string back = AnsiToWide(utf8);
  EXPECT_EQ(back.size(), text.size());
  EXPECT_EQ(back, std::u16string(u"Ветер 風 😀 \uFFFD end"));
  StartDevice(nullptr, CodePage::Windows1252);
  EXPECT_EQ(ToAnsiUnitForUnit(u"Café Ветер 😀"), "Caf\xE9 ????? ??");
}

TEST_F(EncodingTest, OnlyTheOfferedEncodingsHaveCodecs) {
  for (const EncodingEntry& entry : CommonEncodings()) {
    EXPECT_NE(TextCodec::Make(entry.name), nullptr) << entry.name;
    EXPECT_EQ(FindEncoding(entry.name), &entry);
  }
  EXPECT_NE(FindEncoding("shift_jis"), nullptr) << "names are case-insensitive";
  for (const char* name : {"", "ISO-2022-JP", "UTF-7", "no-such-encoding"})
    EXPECT_EQ(TextCodec::Make(name), nullptr) << name;
}

}  // namespace
