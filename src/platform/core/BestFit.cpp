// UTF-8 text in Windows-1252 with the closest characters where the code page lacks one.
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "platform/codepage.h"

namespace {

// Characters whose decomposition does not lead into Windows-1252, with their closest form there.
char32_t Substitute(char32_t c) {
  // Returns 0 for any character not listed, and the caller reads 0 as "no substitute". Each target
  // must be a character Cp1252Byte maps, because the caller casts its byte without checking for a
  // negative result.
  switch (c) {
    case U'\u2010':
    case U'\u2011':
    case U'\u2012':
    case U'\u2043':
    case U'\u2212':
      return U'-';
    case U'\u2015':
      return U'\u2014';
    case U'\u2032':
    case U'\u201B':
      return U'\'';
    case U'\u2033':
    case U'\u201F':
      return U'"';
    case U'\u2002':
    case U'\u2003':
    case U'\u2004':
    case U'\u2005':
    case U'\u2006':
    case U'\u2007':
    case U'\u2008':
    case U'\u2009':
    case U'\u200A':
    case U'\u202F':
    case U'\u205F':
    case U'\u3000':
      return U' ';
    case U'\u2023':
    case U'\u25AA':
    case U'\u25CF':
    case U'\u25E6':
    case U'\u2219':
      return U'\u2022';
    default:
      return 0;
  }
}

// Tries in order a direct Windows-1252 byte, the substitution table, then the NFKD decomposition
// with combining marks dropped. For example, U+0101 decomposes to "a" plus a combining macron and
// comes out as "a". Anything left over becomes '?'.
void AppendBestFit(char32_t c, const icu::Normalizer2* decomposer, std::string& out) {
  if (const int byte = Cp1252Byte(c); byte >= 0) {
    out += static_cast<char>(byte);
    return;
  }
  if (const char32_t substitute = Substitute(c); substitute != 0) {
    out += static_cast<char>(Cp1252Byte(substitute));
    return;
  }
  icu::UnicodeString parts;
  UErrorCode status = U_ZERO_ERROR;
  // When no decomposer is available, parts stays empty and the character falls through to '?'.
  if (decomposer != nullptr) parts = decomposer->normalize(icu::UnicodeString(static_cast<UChar32>(c)), status);
  std::string fitted;
  bool lost = U_FAILURE(status) || parts.isEmpty();
  // moveIndex32 steps over surrogate pairs, so each part is a whole code point.
  for (int32_t i = 0; !lost && i < parts.length(); i = parts.moveIndex32(i, 1)) {
    const UChar32 part = parts.char32At(i);
    if (u_charType(part) == U_NON_SPACING_MARK) continue;
    const int byte = Cp1252Byte(static_cast<char32_t>(part));
    // One unmappable part turns the whole character into a single '?' rather than a partial fit.
    if (byte < 0)
      lost = true;
    else
      fitted += static_cast<char>(byte);
  }
  // fitted is empty when every part was a non-spacing mark.
  out += lost || fitted.empty() ? std::string("?") : fitted;
}

}  // namespace

std::string Utf8ToAnsi(std::string_view utf8) {
  // On any other ANSI code page the UTF-8 bytes are returned unchanged.
  if (GetACP() != CP_1252) return std::string(utf8);
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* decomposer = icu::Normalizer2::getNFKDInstance(status);
  if (U_FAILURE(status)) decomposer = nullptr;
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const AnsiChar ch = DecodeAnsiChar(CP_UTF8, utf8, pos);
    // pos moves by the length that DecodeAnsiChar reports for each decoded character.
    pos += static_cast<std::size_t>(ch.length);
    AppendBestFit(ch.codePoint, decomposer, out);
  }
  return out;
}
