// The status codes that document source operations return and keep in `openStatus`: 0 or one of
// these negative numbers, one name for each. Callers, tests and tools compare them with ints (the
// enumerators convert), so the numbers never change.
#pragma once

enum SourceStatus : int {
  kSourceOk = 0,
  kScreenNotAvailable = -1,
  kOutOfMemory = -3,
  // Something the call needs is missing: the PDF engine's text encoding for the code page (opening
  // a PDF document), a finished pagination worker (OnPaginationDone).
  kPrerequisiteMissing = -4,
  kNoCacheVersion = -9,
  kFileNotOpened = -101,
  kFileSizeUnknown = -102,
  // No usable file: a cache file refused before its versions are tried (not a regular file of a
  // size it may have, or a header that is not whole and of the source's kind), or a plain-text
  // source without its open file.
  kNoUsableFile = -103,
  // A file was created but not written whole: a cache file, an exported text.
  kWriteFailed = -104,
  // The path names a folder, a pipe, a socket or a device: refused before any source reads it.
  kNotADocumentFile = -105,
  // A plain text too large for 32-bit positions (kMaxTextBytes).
  kDocumentTooLarge = -106,
  // The reader gave the open of a PDF document up (Back) before the engine had read the file.
  kOpenCancelled = -107,
  kNoFileName = -300,
  kDocumentNotParsed = -301,
  kDocumentEncrypted = -303,
};
