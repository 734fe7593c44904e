// The pagination of a plain-text file: reads it in chunks of 8191 bytes and forms lines with the
// layout's line-fitting rule, so that every screen it maps lays out within its lines.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "document/SourceErrors.h"
#include "platform/types.h"

struct TextPaginationJob {
  const WCHAR* path;
  HWND window;
  HFONT font;
  int linesPerScreen;
  bool ignoreLineBreaks;
  std::string encoding;  // the text's, one of CommonEncodings
  std::function<bool()> cancelRequested;
  // Receives the screen starts as byte offsets, some at a time (those found in a chunk), in
  // increasing order: 0 first, the file size last.
  std::function<void(std::span<const std::int32_t>)> addScreenStarts;
};

// FileNotOpened also when the encoding is not one of CommonEncodings.
enum class TextPaginationResult { Complete, Cancelled, FileNotOpened, FileSizeUnknown };

TextPaginationResult PaginateTextFile(const TextPaginationJob& job);
