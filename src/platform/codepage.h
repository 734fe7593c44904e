// Conversions between the device's ANSI code page and UTF-16.
//
// The ANSI code page is UTF-8 unless the device was started with Windows-1252. Decoding UTF-8
// never fails: a byte that does not belong to a valid sequence (a stray continuation byte, a
// truncated or overlong sequence, a surrogate or an out-of-range code point) becomes the
// Windows-1252 character of that byte, so every byte of a file belongs to exactly one character.
// Encoding reverses that mapping, so decoding then encoding gives back the original bytes.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_UTF8 = 65001;
inline constexpr UINT CP_1252 = 1252;

// As on the device: with a null or zero-sized output, returns the size needed. A source length of
// -1 means up to and including the terminator. Returns 0 when the output is too small.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLength, WCHAR* dst,
                        int dstLength);
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* src, int srcLength, char* dst,
                        int dstLength, const char* defaultChar, BOOL* usedDefaultChar);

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
