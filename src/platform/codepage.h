// Conversions between the device's ANSI code page and UTF-16.
//
// The ANSI code page is UTF-8 unless the device was started with Windows-1252. Decoding UTF-8
// never fails: a byte that does not belong to a valid sequence (a stray continuation byte, a
// truncated or overlong sequence, a surrogate or an out-of-range code point) becomes the
// Windows-1252 character of that byte, so every file shows and every byte belongs to exactly one
// character. The five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// become the control characters of the same value.
//
// Round trips. Windows-1252 maps all 256 bytes one to one, so decoding then encoding gives back
// the bytes of any text. UTF-8 encoding writes the standard form of every character, so decoding
// then encoding gives back the bytes of any valid UTF-8 text. A stray byte cannot be told apart
// from the same character written as a valid sequence once decoded (0x80 and E2 82 AC both decode
// to U+20AC), so it encodes as that valid sequence: the text survives the round trip
// (decode(encode(decode(x))) == decode(x) for every x) while the bytes become valid UTF-8.
// Positions never rely on encoding: byte offsets are found by decoding the stored narrow text
// again (WideCountToByteCount, or DecodedText's table of the same counts), which is exact for every
// byte string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_UTF8 = 65001;
inline constexpr UINT CP_1252 = 1252;

// As on the device: with a null or zero-sized output, returns the size needed. A source length of
// -1 means up to and including the terminator. Returns 0 when the output is too small, the source
// is null or empty, or the code page is not one of the three above. Flags are ignored.
// Characters that Windows-1252 lacks encode as the default character ('?' unless given), and
// `usedDefaultChar` tells whether that happened; a lone surrogate encodes in UTF-8 as U+FFFD.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLength, WCHAR* dst, int dstLength);
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* src, int srcLength, char* dst, int dstLength,
                        const char* defaultChar, BOOL* usedDefaultChar);

// The code page CP_ACP stands for: the device's, or UTF-8 when no device exists.
UINT GetACP();

// Number of bytes of `narrow` (in the ANSI code page) that decode to its first `wideCount` UTF-16
// units. A wide count that ends between the two halves of a surrogate pair counts the whole
// character. Positions are kept as byte offsets; layout measures in wide characters.
int WideCountToByteCount(std::string_view narrow, int wideCount);

// Length of the longest prefix of `bytes` that does not end inside a UTF-8 sequence that the
// following bytes could complete. Under a single-byte code page it is the whole length.
int CompleteSequenceLength(std::string_view bytes);

std::u16string AnsiToWide(std::string_view narrow);
std::string WideToAnsi(std::u16string_view wide);

// Narrow text (in the ANSI code page) decoded once, with the byte count of every prefix of its
// UTF-16 units, for code that walks the wide text and keeps byte positions (the plain-text
// pagination). Decode reuses the storage of the previous text.
class DecodedText {
 public:
  void Decode(std::string_view narrow);
  // As AnsiToWide(narrow).
  std::u16string_view Wide() const { return {wide_.data(), units_}; }
  // As WideCountToByteCount(narrow, wideCount), in constant time: a count that ends between the
  // two halves of a surrogate pair counts the whole character.
  int ByteCount(int wideCount) const {
    if (wideCount <= 0) return 0;
    if (static_cast<std::size_t>(wideCount) >= units_) return bytes_;
    return byteCounts_.empty() ? wideCount : byteCounts_[static_cast<std::size_t>(wideCount)];
  }

 private:
  std::u16string wide_;  // may be longer than the text: units_ are used
  std::size_t units_ = 0;
  int bytes_ = 0;
  // Bytes before unit i (after the whole character when i is a second half), for i up to units_;
  // empty when every character is one byte and one unit, as in all ASCII and Windows-1252 text.
  std::vector<std::int32_t> byteCounts_;
};

// UTF-8 text (as the PDF engine gives it) in the ANSI code page. Under Windows-1252 a character
// that the code page lacks becomes its closest form: its compatibility decomposition without
// accents ("ﬁ" as "fi", "ō" as "o"), a dash, quote or space of the code page for the other
// dashes, primes and spaces, else "?". Under UTF-8 the text is returned as it is.
std::string Utf8ToAnsi(std::string_view utf8);

// One character of narrow text as the decoder reads it: its code point, the bytes it takes, and
// whether it is a stray byte of UTF-8 text standing for its Windows-1252 character.
struct AnsiChar {
  char32_t codePoint;
  int length;
  bool stray;
};
// Decodes the character that starts at `pos` (< bytes.size()). `codePage` may be CP_ACP.
AnsiChar DecodeAnsiChar(UINT codePage, std::string_view bytes, std::size_t pos);
// The Windows-1252 byte of a character, or -1 when that code page lacks it.
int Cp1252Byte(char32_t codePoint);
