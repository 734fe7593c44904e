#include "document/TextPagination.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/DocumentFile.h"
#include "document/MeasuringContext.h"
#include "document/TextEncoding.h"
#include "layout/LineFitting.h"
#include "platform/TextMeasurer.h"
#include "platform/file.h"
#include "platform/font.h"

namespace {

constexpr int kChunkBytes = 8191;

// Fits the lines of one chunk after another. A screen start is handed on only once a line
// follows it, so the document never ends on a screen that shows nothing.
//
// Each chunk is decoded once in the text's encoding, with the byte count of every prefix of its
// wide text, and its lines
// are fitted by a LineFitter with a TextMeasurer of the context's font: the same lines as FitLine
// on the context, each character measured once, no lock taken per line and nothing allocated.
class ChunkFitter {
 public:
  ChunkFitter(HDC dc, const TextPaginationJob& job, TextCodec& codec)
      : measurer_(dc),
        fitter_(measurer_, AvailableLineWidth(), job.ignoreLineBreaks),
        codec_(codec),
        counter_(job.linesPerScreen) {}

  // `text` is the chunk's bytes starting at file offset `base`; `final` says that nothing follows
  // it, so its last line is complete (else a character cut at its end waits for the next chunk).
  // Appends the screen starts found to `starts` and returns the bytes used by complete lines, or
  // -1 when a line could not be measured.
  int Fit(std::string_view text, std::int32_t base, bool final, std::vector<std::int32_t>& starts) {
    codec_.Decode(text, final);
    fitter_.Reset(codec_.Wide());
    const int length = static_cast<int>(codec_.Wide().size());
    int widePos = 0;
    int bytePos = 0;
    while (widePos < length) {
      const LineFit line = fitter_.Fit(widePos, atLineStart_);
      if (!line.measured) return -1;
      if (line.windowReachedEnd && !final) break;
      widePos += line.consumed;
      bytePos = codec_.ByteCount(widePos);
      atLineStart_ = line.endsLine;
      if (!line.makesLine) continue;
      if (pendingStart_ >= 0) starts.push_back(pendingStart_);
      pendingStart_ = counter_.CountLine() ? base + bytePos : -1;
    }
    return bytePos;
  }

 private:
  TextMeasurer measurer_;
  LineFitter fitter_;
  TextCodec& codec_;
  ScreenLineCounter counter_;
  bool atLineStart_ = true;
  std::int32_t pendingStart_ = -1;
};

class FileCloser {
 public:
  explicit FileCloser(HANDLE file) : file_(file) {}
  ~FileCloser() { CloseHandle(file_); }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;

 private:
  HANDLE file_;
};

}  // namespace

TextPaginationResult PaginateTextFile(const TextPaginationJob& job) {
  const std::unique_ptr<TextCodec> codec = TextCodec::Make(job.encoding);
  if (codec == nullptr) return TextPaginationResult::FileNotOpened;
  HANDLE file =
      CreateFileW(job.path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return TextPaginationResult::FileNotOpened;
  FileCloser closer(file);
  DWORD sizeHigh = 0;
  const DWORD sizeLow = GetFileSize(file, &sizeHigh);
  if (sizeLow == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return TextPaginationResult::FileSizeUnknown;
  // Positions are 32-bit: a text that grew beyond them since it was opened is paginated up to
  // the last position they can hold, never wrapped.
  const std::int64_t size = std::min(std::int64_t{sizeHigh} << 32 | sizeLow, kMaxTextBytes);

  const std::int32_t first = 0;
  job.addScreenStarts({&first, 1});
  MeasuringContext dc(job.window, job.font);
  ChunkFitter fitter(dc.Get(), job, *codec);

  std::array<char, kChunkBytes> buffer{};
  std::vector<std::int32_t> starts;
  int carried = 0;
  std::int64_t bytesRead = 0;
  std::int32_t base = 0;  // file offset of buffer[0]
  for (;;) {
    if (job.cancelRequested()) return TextPaginationResult::Cancelled;
    DWORD read = 0;
    const auto room = static_cast<DWORD>(std::min<std::int64_t>(kChunkBytes - carried, kMaxTextBytes - bytesRead));
    if (room == 0 || !ReadFile(file, buffer.data() + carried, room, &read, nullptr) || read == 0) break;
    bytesRead += read;
    const bool atEnd = bytesRead >= size;
    const int total = carried + static_cast<int>(read);
    const std::string_view chunk(buffer.data(), static_cast<std::size_t>(total));
    starts.clear();
    const int used = fitter.Fit(chunk, base, atEnd, starts);
    // A line that cannot be measured (the window has gone) would be counted wrong: the map is
    // never finished from it.
    if (used < 0) return TextPaginationResult::Cancelled;
    if (!starts.empty()) job.addScreenStarts(starts);
    carried = total - used;
    std::memmove(buffer.data(), buffer.data() + used, static_cast<std::size_t>(carried));
    base += used;
    if (atEnd) break;
  }
  // The map ends where the text paginated ends: bytes appended while it was read are part of it.
  const auto last = static_cast<std::int32_t>(std::max<std::int64_t>(size, bytesRead));
  job.addScreenStarts({&last, 1});
  return TextPaginationResult::Complete;
}
