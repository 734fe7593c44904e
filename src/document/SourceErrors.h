// The error codes that document source operations return and keep in `openStatus`.
#pragma once

inline constexpr int kSourceOk = 0;
inline constexpr int kScreenNotAvailable = -1;
inline constexpr int kOutOfMemory = -3;
inline constexpr int kNoTextEncoding = -4;
inline constexpr int kNoWorker = -4;
inline constexpr int kNoCacheVersion = -9;
inline constexpr int kFileNotOpened = -101;
inline constexpr int kFileSizeUnknown = -102;
inline constexpr int kBadCacheFile = -103;
inline constexpr int kNoFileOpen = -103;
inline constexpr int kCacheNotWritten = -104;
inline constexpr int kWriteFailed = -104;  // a file was created but not written whole
inline constexpr int kNoFileName = -300;
inline constexpr int kDocumentNotParsed = -301;
inline constexpr int kDocumentEncrypted = -303;
