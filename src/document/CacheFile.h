// The pagination cache file of a document: the page map of a complete pagination with the font, the
// reading options and the screen on display (bytes in CacheFormat.h). It lies beside the document
// (its path followed by ".fpc"), or, where nothing can be written beside it, in the user's cache
// folder: $XDG_CACHE_HOME/folian (~/.cache/folian), named by the 16 hex digits of the 64-bit FNV-1a
// of the document's absolute path, "-", the document's file name (its first 100 bytes) and ".fpc".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/CacheFormat.h"
#include "document/CacheOfPos.h"
#include "platform/types.h"

// What the file system says of a document (links followed).
struct DocumentFacts {
  bool regular = false;  // a regular file: not a device, a pipe or a folder
  std::int64_t size = 0;
  std::int64_t time = 0;  // last modification, nanoseconds since 1970-01-01 UTC
};

// Where the cache files of documents are kept.
enum class CacheMode {
  None,    // nowhere: none is read or written
  Beside,  // beside each document, else in the user's cache folder
  Folder,  // in one folder alone, named as in the user's cache folder
};
struct CachePlace {
  CacheMode mode = CacheMode::Beside;
  std::string folder;  // for Folder: an absolute path, UTF-8
};

// The facts of the document at a narrow path (ANSI code page); none when it cannot be found.
std::optional<DocumentFacts> ReadDocumentFacts(const char* documentPath);

// The cache path beside a document; empty when the path cannot be converted.
std::u16string MakeCachePath(const char* documentPath);

// The user's cache folder of the viewer: $XDG_CACHE_HOME/folian (an absolute XDG_CACHE_HOME),
// else ~/.cache/folian; none without an absolute XDG_CACHE_HOME or HOME.
std::optional<std::string> UserCacheFolder();

// The cache path of a document in `folder` (UTF-8), named by its absolute path; none when the
// path cannot be converted.
std::optional<std::u16string> CachePathInFolder(const std::string& folder, const char* documentPath);

// The cache path in the user's cache folder; none without an absolute XDG_CACHE_HOME or HOME.
std::optional<std::u16string> FallbackCachePath(const char* documentPath);

// Makes the folders of a fallback cache path that are missing, each 0700. True when the cache
// file's folder exists afterwards.
bool MakeFallbackFolder(const std::u16string& cachePath);

// The cache files of a document in the order they are read. Beside: beside it first, then the
// fallback, unless the fallback is the newer of the two (written while the one beside could not
// be replaced). Folder: the one in the folder. None: none.
std::vector<std::u16string> CacheFilesToRead(const char* documentPath, const CachePlace& place = {});

// Writes the cache file of a document where `place` keeps it. Beside: beside the document, and
// after any failure there in the user's cache folder; a write beside removes the copy in that
// folder. Folder: in the folder, made (0700) where missing. None: nothing, 0. Results as
// WriteCacheFile.
[[nodiscard]] int WriteCacheFileOf(const char* documentPath, const CachePlace& place, std::int32_t version,
                                   const CacheFileFields& fields, const CCacheOfPos& map);

// Writes the cache file in `version` (200: plain text, 210: PDF) to a new temporary file beside
// it, syncs it, renames it over the old one and syncs the folder, so a failed write or a process
// killed meanwhile leaves the previous file whole.
// 0, kFileNotOpened (not created or not renamed) or kWriteFailed (not written whole).
[[nodiscard]] int WriteCacheFile(const WCHAR* path, std::int32_t version, const CacheFileFields& fields,
                                 const CCacheOfPos& map);

// Reads a whole cache file, a regular file of at most kMaxCacheFileBytes, and parses it for a
// source of `kind` (ParseCacheFile). 0, kNoCacheVersion, kFileNotOpened, kFileSizeUnknown or
// kNoUsableFile.
[[nodiscard]] int ReadCacheFile(const WCHAR* path, DocumentKind kind, std::int32_t newestVersion,
                                CacheFileFields& fields, CCacheOfPos& map, std::int32_t& loadedVersion);
