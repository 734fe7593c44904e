#include "platform/codepage.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/device.h"

namespace {

// Windows-1252 characters of the bytes 0x80-0x9F; the five undefined bytes keep their own value.
constexpr std::array<char16_t, 32> kCp1252High = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
                                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
                                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
                                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t Cp1252Char(std::uint8_t byte) {
  return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : char16_t{byte};
}

enum class Encoding { Utf8, Cp1252, Unsupported };

Encoding Resolve(UINT codePage) {
  if (codePage == CP_ACP) codePage = GetACP();
  if (codePage == CP_UTF8) return Encoding::Utf8;
  if (codePage == CP_1252) return Encoding::Cp1252;
  return Encoding::Unsupported;
}

AnsiChar DecodeUtf8(std::string_view bytes, std::size_t pos) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data()) + pos;
  // Most text is ASCII: one byte, one character, in every code page.
  if (s[0] < 0x80) return {s[0], 1, false};
  // No sequence is longer than four bytes, so the look-ahead stays within int32_t indices.
  const auto available = static_cast<std::int32_t>(std::min<std::size_t>(bytes.size() - pos, 4));
  std::int32_t i = 0;
  UChar32 c = 0;
  U8_NEXT(s, i, available, c);
  if (c < 0) return {Cp1252Char(s[0]), 1, true};
  return {static_cast<char32_t>(c), i, false};
}

AnsiChar Decode(Encoding encoding, std::string_view bytes, std::size_t pos) {
  if (encoding == Encoding::Utf8) return DecodeUtf8(bytes, pos);
  return {Cp1252Char(static_cast<std::uint8_t>(bytes[pos])), 1, false};
}

// Calls `put` with each UTF-16 unit that the narrow text decodes to.
template <typename Put>
void DecodeText(Encoding encoding, std::string_view bytes, Put&& put) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    const AnsiChar ch = Decode(encoding, bytes, pos);
    pos += static_cast<std::size_t>(ch.length);
    if (U16_LENGTH(ch.codePoint) == 1) {
      put(static_cast<char16_t>(ch.codePoint));
    } else {
      put(static_cast<char16_t>(U16_LEAD(ch.codePoint)));
      put(static_cast<char16_t>(U16_TRAIL(ch.codePoint)));
    }
  }
}

// Calls `put` with each byte that the wide text encodes to; `missing` is the byte for a character
// that Windows-1252 lacks, and `usedMissing` records that it was needed.
template <typename Put>
void EncodeText(Encoding encoding, std::u16string_view wide, char missing, bool& usedMissing, Put&& put) {
  const auto length = static_cast<std::int32_t>(wide.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U16_NEXT(wide.data(), i, length, c);
    if (encoding == Encoding::Cp1252) {
      const int byte = Cp1252Byte(static_cast<char32_t>(c));
      if (byte < 0) usedMissing = true;
      put(byte < 0 ? missing : static_cast<char>(byte));
      continue;
    }
    if (U_IS_SURROGATE(c)) c = 0xFFFD;
    std::array<std::uint8_t, 4> units{};
    std::int32_t n = 0;
    U8_APPEND_UNSAFE(units.data(), n, c);
    for (std::int32_t k = 0; k < n; ++k) put(static_cast<char>(units[static_cast<std::size_t>(k)]));
  }
}

// Writes what `convert` produces into dst as the device does: a size query when dst is null or
// dstLength is 0, else the count written, or 0 when it does not fit.
template <typename Unit, typename Convert>
int Fill(Unit* dst, int dstLength, Convert&& convert) {
  const bool query = dst == nullptr || dstLength == 0;
  int count = 0;
  convert([&](Unit unit) {
    if (!query && count < dstLength) dst[count] = unit;
    ++count;
  });
  return query || count <= dstLength ? count : 0;
}

}  // namespace

UINT GetACP() { return Device::Exists() ? static_cast<UINT>(Device::Current().AnsiCodePage()) : CP_UTF8; }

int MultiByteToWideChar(UINT codePage, DWORD /*flags*/, const char* src, int srcLength, WCHAR* dst, int dstLength) {
  const Encoding encoding = Resolve(codePage);
  if (encoding == Encoding::Unsupported || src == nullptr || srcLength == 0 || srcLength < -1 || dstLength < 0)
    return 0;
  const std::string_view bytes = srcLength == -1 ? std::string_view(src, std::char_traits<char>::length(src) + 1)
                                                 : std::string_view(src, static_cast<std::size_t>(srcLength));
  return Fill(dst, dstLength, [&](auto put) { DecodeText(encoding, bytes, put); });
}

int WideCharToMultiByte(UINT codePage, DWORD /*flags*/, const WCHAR* src, int srcLength, char* dst, int dstLength,
                        const char* defaultChar, BOOL* usedDefaultChar) {
  const Encoding encoding = Resolve(codePage);
  if (encoding == Encoding::Unsupported || src == nullptr || srcLength == 0 || srcLength < -1 || dstLength < 0)
    return 0;
  const std::u16string_view wide = srcLength == -1
                                       ? std::u16string_view(src, std::char_traits<char16_t>::length(src) + 1)
                                       : std::u16string_view(src, static_cast<std::size_t>(srcLength));
  bool usedMissing = false;
  const char missing = defaultChar != nullptr ? *defaultChar : '?';
  const int result = Fill(dst, dstLength, [&](auto put) { EncodeText(encoding, wide, missing, usedMissing, put); });
  if (usedDefaultChar != nullptr) *usedDefaultChar = usedMissing ? TRUE : FALSE;
  return result;
}

int WideCountToByteCount(std::string_view narrow, int wideCount) {
  const Encoding encoding = Resolve(CP_ACP);
  if (wideCount <= 0) return 0;
  if (encoding != Encoding::Utf8)
    return static_cast<int>(std::min<std::size_t>(narrow.size(), static_cast<std::size_t>(wideCount)));
  std::size_t pos = 0;
  int units = 0;
  while (pos < narrow.size() && units < wideCount) {
    if (static_cast<std::uint8_t>(narrow[pos]) < 0x80) {
      ++pos;
      ++units;
      continue;
    }
    const AnsiChar ch = DecodeUtf8(narrow, pos);
    pos += static_cast<std::size_t>(ch.length);
    units += U16_LENGTH(ch.codePoint);
  }
  return static_cast<int>(pos);
}

int CompleteSequenceLength(std::string_view bytes) {
  const auto n = static_cast<int>(bytes.size());
  if (Resolve(CP_ACP) != Encoding::Utf8) return n;
  // A lead byte never continues another sequence, so the decoder starts a character at the last
  // lead byte; the tail from there is carried when it is a valid but unfinished sequence.
  for (int back = 1; back <= 3 && back <= n; ++back) {
    const auto* tail = reinterpret_cast<const std::uint8_t*>(bytes.data()) + (n - back);
    if (U8_IS_TRAIL(tail[0])) continue;
    if (U8_IS_LEAD(tail[0]) && U8_COUNT_TRAIL_BYTES(tail[0]) >= back) {
      std::int32_t i = 0;
      UChar32 c = 0;
      U8_NEXT(tail, i, back, c);
      if (i == back) return n - back;
    }
    return n;
  }
  return n;
}

std::u16string AnsiToWide(std::string_view narrow) {
  std::u16string wide;
  wide.reserve(narrow.size());
  DecodeText(Resolve(CP_ACP), narrow, [&](char16_t unit) { wide.push_back(unit); });
  return wide;
}

void DecodedText::Decode(std::string_view narrow) {
  const std::size_t n = narrow.size();
  // No character takes more units than bytes: one byte one unit, four bytes two.
  if (wide_.size() < n) wide_.resize(n);
  bytes_ = static_cast<int>(n);
  byteCounts_.clear();
  char16_t* out = wide_.data();
  const auto* s = reinterpret_cast<const std::uint8_t*>(narrow.data());
  if (Resolve(CP_ACP) != Encoding::Utf8) {
    for (std::size_t i = 0; i < n; ++i) out[i] = Cp1252Char(s[i]);
    units_ = n;
    return;
  }
  // Copies the ASCII bytes from `pos` on, eight at a time while all eight are ASCII, and then one
  // by one; `unit` is where they go. Returns where the ASCII ends.
  const auto copyAscii = [&](std::size_t pos, std::size_t unit, std::int32_t* counts) {
    for (;;) {
      std::uint64_t block = 0;
      if (pos + 8 <= n) std::memcpy(&block, s + pos, 8);
      if (pos + 8 > n || (block & 0x8080808080808080ULL) != 0) break;
      for (std::size_t k = 0; k < 8; ++k) out[unit + k] = s[pos + k];
      if (counts != nullptr) {
        for (std::size_t k = 0; k < 8; ++k) counts[unit + k] = static_cast<std::int32_t>(pos + k);
      }
      pos += 8;
      unit += 8;
    }
    while (pos < n && s[pos] < 0x80) {
      if (counts != nullptr) counts[unit] = static_cast<std::int32_t>(pos);
      out[unit++] = s[pos++];
    }
    return pos;
  };
  // While every character is one byte, unit i is byte i and no counts are needed.
  std::size_t pos = copyAscii(0, 0, nullptr);
  if (pos == n) {
    units_ = n;
    return;
  }
  byteCounts_.resize(n + 1);
  std::int32_t* counts = byteCounts_.data();
  for (std::size_t i = 0; i < pos; ++i) counts[i] = static_cast<std::int32_t>(i);
  std::size_t unit = pos;
  while (pos < n) {
    const AnsiChar ch = DecodeUtf8(narrow, pos);
    counts[unit] = static_cast<std::int32_t>(pos);
    pos += static_cast<std::size_t>(ch.length);
    if (U16_LENGTH(ch.codePoint) == 1) {
      out[unit++] = static_cast<char16_t>(ch.codePoint);
    } else {
      out[unit++] = static_cast<char16_t>(U16_LEAD(ch.codePoint));
      // A count that ends between the halves takes the whole character.
      counts[unit] = static_cast<std::int32_t>(pos);
      out[unit++] = static_cast<char16_t>(U16_TRAIL(ch.codePoint));
    }
    const std::size_t asciiEnd = copyAscii(pos, unit, counts);
    unit += asciiEnd - pos;
    pos = asciiEnd;
  }
  counts[unit] = static_cast<std::int32_t>(n);
  byteCounts_.resize(unit + 1);
  units_ = unit;
}

std::string WideToAnsi(std::u16string_view wide) {
  std::string narrow;
  narrow.reserve(wide.size());
  bool usedMissing = false;
  EncodeText(Resolve(CP_ACP), wide, '?', usedMissing, [&](char byte) { narrow.push_back(byte); });
  return narrow;
}

AnsiChar DecodeAnsiChar(UINT codePage, std::string_view bytes, std::size_t pos) {
  return Decode(Resolve(codePage) == Encoding::Utf8 ? Encoding::Utf8 : Encoding::Cp1252, bytes, pos);
}

int Cp1252Byte(char32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<int>(codePoint);
  const auto* found = std::find(kCp1252High.begin(), kCp1252High.end(), codePoint);
  return found == kCp1252High.end() ? -1 : static_cast<int>(0x80 + (found - kCp1252High.begin()));
}
