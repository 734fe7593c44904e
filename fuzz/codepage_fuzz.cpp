// Any bytes as narrow text in both code pages of the device, and as UTF-16 units: the lengths the
// conversions report stay within what one character can take, the size query agrees with the
// conversion, a buffer one short is refused untouched beyond its end, and the round trips hold
// where the code page maps the text one to one. Byte counts of wide prefixes agree with decoding
// the prefix again, and lower-casing keeps every character's length. No device runs, so the ANSI
// code page is UTF-8.
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "layout/MyString.h"
#include "platform/codepage.h"

namespace {

constexpr char kCanary = '\x5A';
constexpr char16_t kWideCanary = u'\x5A5A';

std::u16string Decode(UINT codePage, std::string_view bytes) {
  if (bytes.empty()) return {};
  const auto size = static_cast<int>(bytes.size());
  const int units = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  std::u16string wide(static_cast<std::size_t>(units) + 1, kWideCanary);
  Require(MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), units) == units,
          "decoding fills the size it asked for");
  Require(wide.back() == kWideCanary, "decoding writes nothing past the size it asked for");
  if (units > 1) {
    std::u16string shorter(static_cast<std::size_t>(units), kWideCanary);
    Require(MultiByteToWideChar(codePage, 0, bytes.data(), size, shorter.data(), units - 1) == 0,
            "decoding into a buffer one short is refused");
    Require(shorter.back() == kWideCanary, "a refused decoding writes nothing past the buffer");
  }
  wide.pop_back();
  return wide;
}

std::string Encode(UINT codePage, std::u16string_view wide, bool& usedDefault) {
  usedDefault = false;
  if (wide.empty()) return {};
  const auto units = static_cast<int>(wide.size());
  const int size = WideCharToMultiByte(codePage, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size) + 1, kCanary);
  BOOL used = FALSE;
  Require(WideCharToMultiByte(codePage, 0, wide.data(), units, bytes.data(), size, nullptr, &used) == size,
          "encoding fills the size it asked for");
  Require(bytes.back() == kCanary, "encoding writes nothing past the size it asked for");
  if (size > 1) {
    std::string shorter(static_cast<std::size_t>(size), kCanary);
    Require(WideCharToMultiByte(codePage, 0, wide.data(), units, shorter.data(), size - 1, nullptr, nullptr) == 0,
            "encoding into a buffer one short is refused");
    Require(shorter.back() == kCanary, "a refused encoding writes nothing past the buffer");
  }
  bytes.pop_back();
  usedDefault = used != FALSE;
  return bytes;
}

// The code points of UTF-16 units, a lone surrogate standing for itself.
std::vector<char32_t> CodePoints(std::u16string_view wide) {
  std::vector<char32_t> points;
  const auto length = static_cast<std::int32_t>(wide.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U16_NEXT(wide.data(), i, length, c);
    points.push_back(static_cast<char32_t>(c));
  }
  return points;
}

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    const AnsiChar ch = DecodeAnsiChar(CP_UTF8, bytes, pos);
    if (ch.stray) return false;
    pos += static_cast<std::size_t>(ch.length);
  }
  return true;
}

void CheckNarrow(UINT codePage, std::string_view bytes) {
  const std::u16string wide = Decode(codePage, bytes);
  // One byte makes at most one unit; three bytes, the longest character of one unit, make one.
  Require(wide.size() <= bytes.size() && 3 * wide.size() >= bytes.size(), "decoded length within bounds");
  if (codePage == CP_1252) Require(wide.size() == bytes.size(), "Windows-1252 decodes byte for unit");

  // Character by character, as the decoder reads them, the same text.
  std::u16string stepped;
  for (std::size_t pos = 0; pos < bytes.size();) {
    const AnsiChar ch = DecodeAnsiChar(codePage, bytes, pos);
    Require(ch.length >= 1 && ch.length <= 4 && pos + static_cast<std::size_t>(ch.length) <= bytes.size(),
            "a character lies within the text");
    Require(!ch.stray || (codePage == CP_UTF8 && ch.length == 1), "a stray byte is one byte of UTF-8");
    Require(!ch.stray || Cp1252Byte(ch.codePoint) == static_cast<std::uint8_t>(bytes[pos]),
            "a stray byte stands for its Windows-1252 character");
    pos += static_cast<std::size_t>(ch.length);
    if (U16_LENGTH(ch.codePoint) == 1) {
      stepped.push_back(static_cast<char16_t>(ch.codePoint));
    } else {
      stepped.push_back(static_cast<char16_t>(U16_LEAD(ch.codePoint)));
      stepped.push_back(static_cast<char16_t>(U16_TRAIL(ch.codePoint)));
    }
  }
  Require(stepped == wide, "the text decodes as its characters do one by one");

  // Up to and including the terminator, when the length is left to the call.
  const std::string terminated(bytes.substr(0, bytes.find('\0')));
  const int withTerminator = MultiByteToWideChar(codePage, 0, terminated.c_str(), -1, nullptr, 0);
  Require(withTerminator == static_cast<int>(Decode(codePage, terminated).size()) + 1,
          "a length of -1 counts the terminator");

  bool usedDefault = false;
  const std::string encoded = Encode(codePage, wide, usedDefault);
  Require(!usedDefault, "decoded text has every character in its code page");
  if (codePage == CP_1252 || IsValidUtf8(bytes)) {
    Require(encoded == bytes, "the code page gives back the bytes it decoded");
  } else {
    Require(IsValidUtf8(encoded), "stray bytes encode as valid UTF-8");
    Require(Decode(codePage, encoded) == wide, "the text survives a round trip");
  }
}

// The functions that follow the ANSI code page, UTF-8 here.
void CheckAnsi(std::string_view bytes) {
  const std::u16string wide = AnsiToWide(bytes);
  Require(wide == Decode(CP_UTF8, bytes), "AnsiToWide decodes as MultiByteToWideChar");
  DecodedText decoded;
  decoded.Decode("a longer text decoded before, whose storage is reused");
  decoded.Decode(bytes);
  Require(decoded.Wide() == wide, "DecodedText decodes as AnsiToWide");

  const auto units = static_cast<int>(wide.size());
  // The counts of every prefix for short texts, of a spread of them for long ones.
  const int step = std::max(1, units / 256);
  int previous = 0;
  for (int count = -1; count <= units + 1; count += count < 1 || count >= units ? 1 : step) {
    const int byteCount = WideCountToByteCount(bytes, count);
    Require(byteCount == decoded.ByteCount(count), "DecodedText counts bytes as WideCountToByteCount");
    Require(byteCount >= 0 && byteCount <= static_cast<int>(bytes.size()), "a byte count lies within the text");
    Require(byteCount >= previous, "byte counts grow with the wide count");
    previous = byteCount;
    if (count <= 0) {
      Require(byteCount == 0, "no units take no bytes");
      continue;
    }
    if (count >= units) {
      Require(byteCount == static_cast<int>(bytes.size()), "every unit takes every byte");
      continue;
    }
    // The inverse: the prefix decodes to the first `count` units, or one more when the count ends
    // between the halves of a surrogate pair.
    const std::u16string prefix = Decode(CP_UTF8, bytes.substr(0, static_cast<std::size_t>(byteCount)));
    Require(wide.compare(0, prefix.size(), prefix) == 0, "a counted prefix decodes to the start of the text");
    const auto got = static_cast<int>(prefix.size());
    Require(got == count || (got == count + 1 && U16_IS_LEAD(wide[static_cast<std::size_t>(count - 1)])),
            "a counted prefix decodes to the units it was counted for");
  }

  const int complete = CompleteSequenceLength(bytes);
  Require(complete <= static_cast<int>(bytes.size()) && complete + 3 >= static_cast<int>(bytes.size()),
          "an unfinished sequence is at most three bytes");
  if (complete < static_cast<int>(bytes.size())) {
    const std::u16string head = Decode(CP_UTF8, bytes.substr(0, static_cast<std::size_t>(complete)));
    Require(wide.compare(0, head.size(), head) == 0, "the bytes before an unfinished sequence decode alone");
    const auto tail = static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(complete)]);
    Require(tail >= 0xC2 && tail <= 0xF4, "an unfinished sequence starts with a lead byte");
  }

  // Lower-casing in place: every character keeps its bytes' length and is itself or its lower case.
  std::string lowered(bytes);
  LowerNarrow(lowered.data(), static_cast<int>(lowered.size()));
  for (std::size_t pos = 0; pos < bytes.size();) {
    const AnsiChar before = DecodeAnsiChar(CP_UTF8, bytes, pos);
    const AnsiChar after = DecodeAnsiChar(CP_UTF8, lowered, pos);
    Require(after.length == before.length && after.stray == before.stray, "lower-casing keeps the characters' bytes");
    Require(after.codePoint == before.codePoint ||
                after.codePoint == static_cast<char32_t>(u_tolower(static_cast<UChar32>(before.codePoint))),
            "a character lower-cases to its lower case");
    pos += static_cast<std::size_t>(before.length);
  }
  std::string twice(lowered);
  LowerNarrow(twice.data(), static_cast<int>(twice.size()));
  Require(twice == lowered, "lower-cased text lower-cases to itself");
}

void CheckWide(std::u16string_view wide) {
  const std::vector<char32_t> points = CodePoints(wide);
  bool usedDefault = false;
  const std::string utf8 = Encode(CP_UTF8, wide, usedDefault);
  Require(!usedDefault, "UTF-8 has every character");
  Require(utf8.size() <= 3 * wide.size(), "a unit encodes to at most three bytes");
  Require(IsValidUtf8(utf8), "UTF-8 encoding is valid UTF-8");
  std::u16string expected;
  for (char32_t point : points) {
    const char32_t kept = U_IS_SURROGATE(point) ? 0xFFFD : point;
    if (U16_LENGTH(kept) == 1) {
      expected.push_back(static_cast<char16_t>(kept));
    } else {
      expected.push_back(static_cast<char16_t>(U16_LEAD(kept)));
      expected.push_back(static_cast<char16_t>(U16_TRAIL(kept)));
    }
  }
  Require(Decode(CP_UTF8, utf8) == expected, "UTF-8 gives back the text, a lone surrogate as U+FFFD");
  Require(WideToAnsi(wide) == utf8, "WideToAnsi encodes as WideCharToMultiByte");

  const std::string cp1252 = Encode(CP_1252, wide, usedDefault);
  Require(cp1252.size() == points.size(), "Windows-1252 writes one byte per character");
  bool missing = false;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const int byte = Cp1252Byte(points[i]);
    missing = missing || byte < 0;
    Require(static_cast<std::uint8_t>(cp1252[i]) == (byte < 0 ? '?' : byte), "each character's byte, else '?'");
  }
  Require(usedDefault == missing, "the default character is reported exactly when it was used");

  // Lower-casing in place, up to the terminator.
  std::u16string lowered(wide.substr(0, wide.find(u'\0')));
  const std::u16string before = lowered;
  LowerWide(lowered.data());
  Require(lowered.size() == before.size(), "lower-casing keeps the length");
  const std::vector<char32_t> beforePoints = CodePoints(before);
  const std::vector<char32_t> afterPoints = CodePoints(lowered);
  Require(beforePoints.size() == afterPoints.size(), "lower-casing keeps the characters");
  for (std::size_t i = 0; i < beforePoints.size(); ++i) {
    Require(afterPoints[i] == beforePoints[i] ||
                afterPoints[i] == static_cast<char32_t>(u_tolower(static_cast<UChar32>(beforePoints[i]))),
            "a character lower-cases to its lower case");
  }
  std::u16string twice(lowered);
  LowerWide(twice.data());
  Require(twice == lowered, "lower-cased text lower-cases to itself");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckNarrow(CP_UTF8, bytes);
  CheckNarrow(CP_1252, bytes);
  CheckAnsi(bytes);
  std::u16string wide(size / 2, u'\0');
  for (std::size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
  CheckWide(wide);
  return 0;
}
