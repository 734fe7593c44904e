// The pagination cache file beside a document (its path followed by ".fpc"): the page map of a
// complete pagination with the font, the reading options and the screen on display.
// Little-endian 32-bit integers: a 56-byte header, a body of version 200 (plain text, 28 bytes)
// or 210 (PDF, 108 bytes), then the page map.
#pragma once

#include <cstdint>

#include "document/CacheOfPos.h"
#include "platform/types.h"

inline constexpr std::int32_t kCacheVersionText = 200;
inline constexpr std::int32_t kCacheVersionPdf = 210;

enum class DocumentKind : std::int32_t { Text = 0, Pdf = 1 };

struct CacheFileFields {
  std::int32_t showPage = 1;
  std::int32_t ignoreLineBreaks = 0;
  std::int32_t currentPage = 0;
  LOGFONTW font{};
};

// The cache path of a narrow document path: a new wide buffer the caller releases with delete[].
WCHAR* MakeCachePath(const char* documentPath);

// Writes the cache file in `version` (200 or 210): to a temporary file beside it, then renamed
// over the old one, so a failed write leaves the previous file whole. 0, -101 or -104.
int WriteCacheFile(const WCHAR* path, std::int32_t version, const CacheFileFields& fields,
                   const CCacheOfPos& map);

// Reads a cache file for a source of `kind`, whose newest version is `newestVersion`. On success
// fills `fields` and `map` and sets `loadedVersion`. 0, -9, -101, -102 or -103.
int ReadCacheFile(const WCHAR* path, DocumentKind kind, std::int32_t newestVersion, CacheFileFields& fields,
                  CCacheOfPos& map, std::int32_t& loadedVersion);
