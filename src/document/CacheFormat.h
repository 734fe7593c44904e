// The bytes of a pagination cache file: little-endian 32-bit integers, a 56-byte header, a body
// of version 200 (28 bytes) or 210 (108 bytes), then the page map. Cache files travel with the
// documents, so what a file says is checked before any of it is used.
//
// Header: marker 1, oldest compatible version, version, document kind (0 plain text, 1 PDF), and
// in the 40 bytes at offset 16 the fingerprint of what the page map was made for:
//   16 format of the fingerprint: the      20 screen width in pixels (SM_CXSCREEN)
//      versions of the rules (3)
//   24 the view's client height in pixels  28 linesPerScreen
//   32 document size (64-bit)              40 document modification time (64-bit, nanoseconds
//   48 digest of the font (64-bit)            since 1970-01-01 UTC)
// A file whose 40 bytes are all zero has no fingerprint (an older writer, or another program).
//
// A plain text's map is followed by trailers, each a marker, the length of what follows and that
// many bytes; a reader of the format that stops after the map reads such a file as before:
//   "ENC1"  the encoding the reader chose (1 to 32 letters, digits, '-', '_' and '.'), when chosen;
//   "FNT1"  the whole font, which the body of version 200 keeps only the width, height and weight
//           of (92 bytes: height, width, escapement, orientation, weight as 32-bit integers; italic,
//           underline, strike-out, character set, output and clipping precision, quality, pitch
//           and family as bytes; the face as 32 UTF-16 units).
// The encoding comes first, where the readers before the font trailer look for it. A trailer that
// is not whole or not well formed is passed over, and so is a font that differs from the body in
// width, height or weight.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/CacheOfPos.h"
#include "layout/LineFitting.h"
#include "platform/types.h"

inline constexpr std::int32_t kCacheVersionText = 200;
inline constexpr std::int32_t kCacheVersionPdf = 210;
// A document closed before its pagination completed keeps its reading place, font and options in
// a place file: the header and body of 200 or 210 with a map of one entry, the place, and
// currentPage 0. Its versions lie beyond the ones readers of the format know, so none of them
// takes the place for a map; the next opening paginates afresh and goes back to the place.
inline constexpr std::int32_t kCacheVersionTextPlace = 201;
inline constexpr std::int32_t kCacheVersionPdfPlace = 211;
constexpr bool IsPlaceVersion(std::int32_t version) {
  return version == kCacheVersionTextPlace || version == kCacheVersionPdfPlace;
}
// The place file's version beside a map's.
constexpr std::int32_t PlaceVersionOf(std::int32_t version) { return version + 1; }
// The version of a PDF page's text as pagination reads it: 1 since a page without text reads as
// its note (0 before).
inline constexpr std::int32_t kPdfPageTextVersion = 1;
// A map made under other line rules, or from other page texts, forms other screens: the sum of the
// two versions is the fingerprint's format, raised by either one's change, so such a map is never
// used (format 1: the rules before line ends could join lines; 2: before pages without text read
// as notes; 3: before text of the scripts that join or stack was measured shaped).
inline constexpr std::int32_t kFingerprintFormat = kLineRulesVersion + kPdfPageTextVersion;
// No real page map comes near this: 64 million integers.
inline constexpr std::size_t kMaxCacheFileBytes = std::size_t{256} << 20;

enum class DocumentKind : std::int32_t { Text = 0, Pdf = 1 };

struct CacheFingerprint {
  std::int32_t format = 0;
  std::int32_t screenWidth = 0;
  std::int32_t clientHeight = 0;
  std::int32_t linesPerScreen = 0;
  std::int64_t documentSize = 0;
  std::int64_t documentTime = 0;
  std::uint64_t fontDigest = 0;

  bool operator==(const CacheFingerprint&) const = default;
  bool IsNone() const { return *this == CacheFingerprint{}; }
};

struct CacheFileFields {
  std::int32_t showPage = 1;
  std::int32_t ignoreLineBreaks = 0;
  std::int32_t currentPage = 0;
  LOGFONTW font{};
  CacheFingerprint fingerprint{};
  std::string encoding;  // the plain text's encoding as the reader chose it; empty when detected
  // The file kept every member of the font that the viewer sets (version 210, or a plain text's
  // font trailer); else only the width, height and weight of version 200.
  bool wholeFont = false;
};

// 64-bit FNV-1a of the bytes: the digest of the font and of the fallback cache file's name.
std::uint64_t Fnv1a64(std::string_view bytes);

// 64-bit FNV-1a of every member of the font, each as its little-endian bytes; the face counts as
// a name, its units up to the terminator. A plain text read in an encoding other than the
// device's code page adds that encoding's name, so its map is never taken for another encoding's.
std::uint64_t FontDigest(const LOGFONTW& font, std::string_view encoding = {});

// The whole file for `kind` in `version`: the header with both version fields equal to `version`
// and the fingerprint of `fields`, the body, and the map as it is held.
std::vector<BYTE> BuildCacheFile(DocumentKind kind, std::int32_t version, const CacheFileFields& fields,
                                 const CCacheOfPos& map);

// Parses a whole file for a source of `kind` whose newest version is `newestVersion`. The header
// must be whole, with marker 1, the source's kind and a version no newer than `newestVersion`
// (else kNoUsableFile, -103). Then each version that the kind has a loader for (PDF: 211, 210 and
// 200; plain text: 201 and 200) and that lies between the header's oldest version and its version is tried,
// newest first, each reading on where the previous attempt stopped; the first that loads wins,
// else kNoCacheVersion (-9). A loader fails when its body or map is short or its map breaks the
// rules of a pagination:
//   - at least two entries, and currentPage names a screen (0 to entries - 2);
//   - plain text: starts at 0 and grows with every entry; only the last may equal the one before
//     (an empty last screen);
//   - PDF: N a multiple of 3, the first entry (1, 0, 0), no negative field, pages that never go
//     back, and every entry's offset (counted from the previous entry's page) beyond the previous
//     entry's own position; only the last entry may stand at it;
//   - a place file: one entry, no negative field (PDF: page 1 or beyond).
// Nothing is allocated before the map's length is known to fit the bytes. On success `fields`,
// `map` and `loadedVersion` are set; on failure they are left as they were.
[[nodiscard]] int ParseCacheFile(std::span<const BYTE> bytes, DocumentKind kind, std::int32_t newestVersion,
                                 CacheFileFields& fields, CCacheOfPos& map, std::int32_t& loadedVersion);

// The document a cache file is judged against, as it is now.
struct CacheDocument {
  std::int64_t size = 0;
  std::int64_t time = 0;
  std::int32_t pdfPages = 0;
};

// True when the file's map was made for this document as it is: no fingerprint (nothing says
// otherwise), or one whose size and time are the document's.
bool IsSameDocument(const CacheFingerprint& fingerprint, const CacheDocument& document);

// 0 when a map that ParseCacheFile accepted fits the document it was made for, else
// kNoCacheVersion (-9). A plain-text map ends at that document's size: the document's own when it
// is the same, else the size the fingerprint names (a fingerprint of another format names none). A
// PDF map made for this same document names no page beyond its last.
[[nodiscard]] int CheckMapFitsDocument(DocumentKind kind, const CacheFileFields& fields, const CCacheOfPos& map,
                                       const CacheDocument& document);
