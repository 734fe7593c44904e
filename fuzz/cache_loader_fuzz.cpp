// Any bytes as a pagination cache file, for both kinds of source. What the parser accepts must
// follow the rules of a pagination, fit a document as the source checks it, and come back the same
// when written again and parsed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "document/CacheFormat.h"
#include "document/SourceErrors.h"

namespace {

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "cache loader: %s\n", what);
  std::abort();
}

// The rules of a pagination, stated apart from the parser that applies them.
bool IsPaginationMap(DocumentKind kind, const CCacheOfPos& map, std::int32_t currentPage) {
  const int width = kind == DocumentKind::Pdf ? 3 : 1;
  if (map.EntryWidth() != width || map.count % width != 0) return false;
  const int entries = map.count / width;
  if (entries < 2 || currentPage < 0 || currentPage >= entries - 1) return false;
  const std::int32_t* at = map.storage;
  if (kind == DocumentKind::Text) {
    if (at[0] != 0) return false;
    for (int i = 1; i < entries; ++i) {
      // Only an empty last screen starts where the one before it does.
      if (at[i] < at[i - 1] || (at[i] == at[i - 1] && i + 1 < entries)) return false;
    }
    return true;
  }
  if (at[0] != 1 || at[1] != 0 || at[2] != 0) return false;
  for (int i = 1; i < entries; ++i) {
    const std::int32_t* before = at + 3 * (i - 1);
    const std::int32_t* entry = at + 3 * i;
    if (entry[0] < before[0] || entry[1] < 0 || entry[2] < 0) return false;
    const std::int32_t beforeOwn = before[2] != 0 ? before[2] : before[1];
    if (entry[1] < beforeOwn || (entry[1] == beforeOwn && i + 1 < entries)) return false;
  }
  return true;
}

// A place file's map: the one entry of a reading place, with nothing negative and a PDF page.
bool IsPlaceMap(DocumentKind kind, const CCacheOfPos& map, std::int32_t currentPage) {
  const int width = kind == DocumentKind::Pdf ? 3 : 1;
  if (map.EntryWidth() != width || map.count != width || currentPage != 0) return false;
  const std::int32_t* at = map.storage;
  return kind == DocumentKind::Text ? at[0] >= 0 : at[0] >= 1 && at[1] >= 0 && at[2] >= 0;
}

bool SameFont(const LOGFONTW& a, const LOGFONTW& b) {
  for (int i = 0; i < LF_FACESIZE; ++i) {
    if (a.lfFaceName[i] != b.lfFaceName[i]) return false;
  }
  return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
         a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
         a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
         a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision && a.lfQuality == b.lfQuality &&
         a.lfPitchAndFamily == b.lfPitchAndFamily;
}

void CheckRoundTrip(DocumentKind kind, std::int32_t newest, std::int32_t version, const CacheFileFields& fields,
                    const CCacheOfPos& map) {
  const std::vector<BYTE> written = BuildCacheFile(kind, version, fields, map);
  CacheFileFields again;
  CCacheOfPos againMap;
  std::int32_t againVersion = 0;
  Require(ParseCacheFile(written, kind, newest, again, againMap, againVersion) == 0, "a written file parses");
  Require(againVersion == version, "the version comes back");
  Require(again.showPage == fields.showPage && again.ignoreLineBreaks == fields.ignoreLineBreaks &&
              again.currentPage == fields.currentPage && again.fingerprint == fields.fingerprint,
          "the fields come back");
  Require(SameFont(again.font, fields.font), "the font comes back");
  Require(againMap.layout == map.layout && againMap.count == map.count, "the map's shape comes back");
  for (std::int32_t i = 0; i < map.count; ++i) Require(againMap.storage[i] == map.storage[i], "the map comes back");
}

// The check against a document lets through only a map that ends at the document's size (plain
// text) or stays within its pages (PDF) when the file was made for that same document.
void CheckAgainstDocuments(DocumentKind kind, const CacheFileFields& fields, const CCacheOfPos& map) {
  const std::int32_t* last = map.storage + map.count - map.EntryWidth();
  const CacheFingerprint& made = fields.fingerprint;
  const CacheDocument documents[] = {
      {last[0], made.documentTime, last[0]},
      {made.documentSize, made.documentTime, last[0] - 1},
      {std::int64_t{last[0]} + 1, ~made.documentTime, 0},
  };
  for (const CacheDocument& document : documents) {
    const int fits = CheckMapFitsDocument(kind, fields, map, document);
    Require(fits == 0 || fits == kNoCacheVersion, "the check answers 0 or -9");
    if (fits != 0 || !IsSameDocument(made, document)) continue;
    if (kind == DocumentKind::Text) {
      Require(last[0] == document.size, "a text map used as it is ends at the document's size");
    } else {
      Require(last[0] <= document.pdfPages, "a PDF map used as it is stays within the document's pages");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const BYTE> bytes(data, size);
  for (const DocumentKind kind : {DocumentKind::Text, DocumentKind::Pdf}) {
    const std::int32_t newest = kind == DocumentKind::Pdf ? kCacheVersionPdfPlace : kCacheVersionTextPlace;
    CacheFileFields fields;
    CCacheOfPos map;
    std::int32_t version = 0;
    const int result = ParseCacheFile(bytes, kind, newest, fields, map, version);
    if (result != 0) {
      Require(result == kNoUsableFile || result == kNoCacheVersion, "a refusal is -103 or -9");
      Require(map.count == 0 && map.storage == nullptr, "a refused file leaves the map alone");
      continue;
    }
    const bool pdfVersion = version == kCacheVersionPdf || version == kCacheVersionPdfPlace;
    Require(
        version == kCacheVersionText || version == kCacheVersionTextPlace || (kind == DocumentKind::Pdf && pdfVersion),
        "a version the kind knows");
    if (IsPlaceVersion(version)) {
      // The source takes no map from a place file, only its place.
      Require(IsPlaceMap(kind, map, fields.currentPage), "a place file holds one place");
      CheckRoundTrip(kind, newest, version, fields, map);
      continue;
    }
    Require(IsPaginationMap(kind, map, fields.currentPage), "the map follows the rules of a pagination");
    CheckRoundTrip(kind, newest, version, fields, map);
    CheckAgainstDocuments(kind, fields, map);
  }
  return 0;
}
