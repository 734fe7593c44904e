#include "document/TextPagination.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "document/MeasuringContext.h"
#include "layout/LineFitting.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/font.h"

namespace {

constexpr int kChunkBytes = 8191;

// Fits the lines of one chunk. `text` is the chunk's narrow text; `final` says that nothing
// follows it, so its last line is complete. Returns the bytes used by complete lines and appends
// the screen starts found to `starts`.
class ChunkFitter {
 public:
  ChunkFitter(HDC dc, const TextPaginationJob& job)
      : dc_(dc), job_(job), counter_(job.linesPerScreen), width_(AvailableLineWidth()) {}

  int Fit(std::string_view text, std::int32_t base, bool final, std::vector<std::int32_t>& starts) {
    const std::u16string wide = AnsiToWide(text);
    int widePos = 0;
    int bytePos = 0;
    while (widePos < static_cast<int>(wide.size())) {
      const int remaining = static_cast<int>(wide.size()) - widePos;
      const LineFit line = FitLine(dc_, wide.data() + widePos, remaining, width_, job_.ignoreLineBreaks);
      if (line.windowReachedEnd && !final) break;
      bytePos += WideCountToByteCount(text.substr(static_cast<std::size_t>(bytePos)), line.consumed);
      widePos += line.consumed;
      if (line.makesLine && counter_.CountLine()) starts.push_back(base + bytePos);
    }
    return bytePos;
  }

  // The next line begins a screen, counted as the first screen is.
  void RestartScreen() { counter_ = ScreenLineCounter(job_.linesPerScreen); }

 private:
  HDC dc_;
  const TextPaginationJob& job_;
  ScreenLineCounter counter_;
  int width_;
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
  HANDLE file = CreateFileW(job.path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return TextPaginationResult::FileNotOpened;
  FileCloser closer(file);
  const DWORD size = GetFileSize(file, nullptr);
  if (size == INVALID_FILE_SIZE) return TextPaginationResult::FileSizeUnknown;

  job.addScreenStart(0);
  MeasuringContext dc(job.window, job.font);
  ChunkFitter fitter(dc.Get(), job);

  std::array<char, kChunkBytes + 1> buffer{};
  int carried = 0;
  std::int64_t bytesRead = 0;
  std::int32_t base = 0;  // file offset of buffer[0]
  bool cancelled = false;
  for (;;) {
    if (job.cancelRequested()) {
      cancelled = true;
      break;
    }
    DWORD read = 0;
    if (!ReadFile(file, buffer.data() + carried, static_cast<DWORD>(kChunkBytes - carried), &read, nullptr) || read == 0) break;
    bytesRead += read;
    const bool atEnd = bytesRead >= size;
    const int total = carried + static_cast<int>(read);
    const std::string_view chunk(buffer.data(), static_cast<std::size_t>(total));
    // A chunk never ends inside a character: an incomplete tail waits for the next chunk.
    const int usable = atEnd ? total : CompleteSequenceLength(chunk);
    // The text of a chunk ends at its first NUL; the bytes from there to the chunk's end belong
    // to the line before them and are never shown.
    const void* nul = std::memchr(buffer.data(), 0, static_cast<std::size_t>(usable));
    const int textBytes = nul != nullptr ? static_cast<int>(static_cast<const char*>(nul) - buffer.data()) : usable;
    std::vector<std::int32_t> starts;
    int used = fitter.Fit(chunk.substr(0, static_cast<std::size_t>(textBytes)), base, atEnd || nul != nullptr, starts);
    if (nul != nullptr) {
      // The layout of a screen stops at a NUL, so the hidden bytes end the screen of the line
      // before them: a screen start at the NUL moves past them, and the text after them begins
      // a new screen.
      const std::int32_t hiddenEnd = base + usable;
      if (!starts.empty() && starts.back() == base + textBytes) {
        starts.back() = hiddenEnd;
      } else if (!atEnd) {
        starts.push_back(hiddenEnd);
        fitter.RestartScreen();
      }
      used = usable;
    }
    for (std::int32_t start : starts) job.addScreenStart(start);
    carried = total - used;
    std::memmove(buffer.data(), buffer.data() + used, static_cast<std::size_t>(carried));
    base += used;
    if (atEnd) break;
  }
  job.addScreenStart(static_cast<std::int32_t>(size));
  return cancelled ? TextPaginationResult::Cancelled : TextPaginationResult::Complete;
}
