#include "document/FormatTxt.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "document/CacheFile.h"
#include "document/DocumentFile.h"
#include "document/SourceErrors.h"
#include "document/TextPagination.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/system.h"
#include "platform/window.h"

namespace {

// The bytes looked at to find the encoding of a text.
constexpr int kDetectionBytes = 64 << 10;

// `what` failed on the file at `path`: the message says why, in the system's words when they are
// known, and names the file.
void ShowFileError(HWND owner, const char16_t* what, const char* path) {
  // An all-ones last error means the device handed back an invalid handle.
  const bool invalidHandle = GetLastError() == 0xFFFFFFFF;
  const std::string system = invalidHandle ? std::string() : FileSystemReason(path);
  const std::u16string reason = invalidHandle    ? u"Invalid handle returned"
                                : system.empty() ? u"Unknown error"
                                                 : AnsiToWide(system);
  MessageBoxW(owner, WithPath(std::u16string(what) + u"\r\n" + reason, path).c_str(), u"Error", MB_ICONERROR);
}

}  // namespace

CFormat_TXT::CFormat_TXT(HWND view) : CFormat_General(view) {}

CFormat_TXT::~CFormat_TXT() {
  SaveCache(0);
  StopWorker();
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

int CFormat_TXT::Open(const CMyString& path) {
  CMyString copy(path);
  const WCHAR* widePath = copy.GetWide();
  HANDLE file = widePath == nullptr ? INVALID_HANDLE_VALUE
                                    : CreateFileW(widePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    ShowFileError(window, u"Can't open the file", path.Text());
    return kFileNotOpened;
  }
  DWORD sizeHigh = 0;
  const DWORD sizeLow = GetFileSize(file, &sizeHigh);
  if (sizeLow == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) {
    CloseHandle(file);
    ShowFileError(window, u"Can't get file info", path.Text());
    return kFileSizeUnknown;
  }
  // Positions are 32-bit: a larger text would wrap them, so it is refused whole.
  if ((std::int64_t{sizeHigh} << 32 | sizeLow) > kMaxTextBytes) {
    CloseHandle(file);
    MessageBoxW(window, WithPath(kTextTooLargeMessage, path.Text()).c_str(), u"Error", MB_ICONERROR);
    return kDocumentTooLarge;
  }
  StopWorker();
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  file_ = file;
  path_ = path;
  readPosition_ = 0;
  lastConsumed_ = 0;
  currentPage = 0;
  resumeOffset_.reset();
  DetectEncoding();
  UseEncoding({});

  const CacheUse cache = LoadCache();
  if (cache == CacheUse::Rejected) {
    showPage = 1;
    currentPage = 0;
    ignoreLineBreaks = 0;
    UseEncoding({});
    font = StartFont();
    RecreateFontHandle();
    UpdateMetrics();
  }
  if (cache != CacheUse::Used) StartPagination();
  UpdateMetrics();
  return 0;
}

CacheUse CFormat_TXT::LoadCache() {
  std::optional<PageMapEntry> place;
  std::int32_t version = 0;
  const CacheUse cache = LoadCacheFile(path_.Text(), DocumentKind::Text, kCacheVersionTextPlace, 0, place, version);
  if (place) resumeOffset_ = place->page;
  return cache;
}

int CFormat_TXT::SaveCache(int) { return SaveCacheFile(path_.Text(), kCacheVersionText); }

std::optional<PageMapEntry> CFormat_TXT::ReadingPlace() {
  if (file_ == INVALID_HANDLE_VALUE) return std::nullopt;
  // A pagination that has not gone back to a kept place yet keeps that place.
  if (resumeOffset_ && !ReaderMovedDuringPagination()) return PageMapEntry{*resumeOffset_, 0, 0};
  if (placeRead_ && placeRead_->screen == currentPage) return PageMapEntry{placeRead_->offset, 0, 0};
  if (std::optional<PageMapEntry> shown = CFormat_General::ReadingPlace()) return shown;
  // A screen read ahead of the map starts where the last screen read did.
  return PageMapEntry{readPosition_, 0, 0};
}

ExportResult CFormat_TXT::ExportText(const WCHAR* path) {
  const std::optional<std::string> source = NativeOf(NarrowToWide(path_.Text(), -1));
  const std::optional<std::string> target = NativeOf(path != nullptr ? std::u16string_view(path) : u"");
  if (!source || !target) return {kFileNotOpened, "the name cannot be a file name"};
  return ExportTextAsUtf8(*source, encoding_, *target);
}

void CFormat_TXT::ReadAt(int position, int length, CTextBufor& out) {
  SetFilePointer(file_, position, nullptr, FILE_BEGIN);
  DWORD read = 0;
  if (!out.Reserve(length + 1, true) || !ReadFile(file_, out.Data(), static_cast<DWORD>(length), &read, nullptr)) {
    read = 0;
  }
  if (out.Data() != nullptr) out.SetLength(static_cast<int>(read));
}

int CFormat_TXT::ReadScreen(int position, int length, bool final, TextCodec& codec, CTextBufor& out) {
  ReadAt(position, length, out);
  const int read = out.Length();
  const bool whole = final || read < length;
  if (codec.InAnsiCodePage()) {
    const int used =
        codec.Decode(std::string_view(out.Text() != nullptr ? out.Text() : "", static_cast<std::size_t>(read)), whole);
    out.SetLength(used);
    return used;
  }
  raw_.assign(out.Text() != nullptr ? out.Text() : "", static_cast<std::size_t>(read));
  const int used = codec.Decode(raw_, whole);
  // Copied whole: the text may begin with NUL characters, which Append would take for its end.
  const std::string converted = ToAnsiUnitForUnit(codec.Wide());
  const auto size = static_cast<int>(converted.size());
  if (out.Reserve(size + 1, true) == 0) {
    out.SetLength(0);
    return used;
  }
  std::copy(converted.begin(), converted.end(), out.Data());
  out.SetLength(size);
  return used;
}

void CFormat_TXT::DetectEncoding() {
  // A pipe or a device is read as the device reads text: a sample would wait for its writer, and
  // could not be read again.
  const std::optional<DocumentFacts> facts = ReadDocumentFacts(path_.Text());
  if (!facts || !facts->regular) {
    detected_ = DeviceEncoding();
    return;
  }
  CTextBufor sample;
  ReadAt(0, kDetectionBytes, sample);
  const DWORD size = GetFileSize(file_, nullptr);
  detected_ = ::DetectEncoding(
      std::string_view(sample.Text() != nullptr ? sample.Text() : "", static_cast<std::size_t>(sample.Length())),
      size != INVALID_FILE_SIZE && size <= static_cast<DWORD>(sample.Length()));
}

void CFormat_TXT::UseEncoding(const std::string& choice) {
  const EncodingEntry* chosen = FindEncoding(choice);
  encodingChoice_ = chosen != nullptr ? std::string(chosen->name) : std::string();
  encoding_ = chosen != nullptr ? encodingChoice_ : detected_;
  screenCodec_ = TextCodec::Make(encoding_);
  textCodec_ = TextCodec::Make(encoding_);
  if (screenCodec_ == nullptr || textCodec_ == nullptr) {
    // Every offered encoding has a converter; a library without one reads as the device does.
    encoding_ = DeviceEncoding();
    screenCodec_ = TextCodec::Make(encoding_);
    textCodec_ = TextCodec::Make(encoding_);
  }
}

void CFormat_TXT::TakeEncodingChoice(const std::string& choice) { UseEncoding(choice); }

std::string CFormat_TXT::EncodingOfMap() const { return encoding_ == DeviceEncoding() ? std::string() : encoding_; }

void CFormat_TXT::ResumeAtPlaceShown() {
  // A restart before the previous pagination has ended keeps the place that one was to return to,
  // and one right after it the place it went back to, so steps in a row never drift.
  if (resumeOffset_) return;
  PageMapEntry shown;
  if (placeRead_ && placeRead_->screen == currentPage) {
    resumeOffset_ = placeRead_->offset;
  } else if (ReadEntry(currentPage, shown)) {
    resumeOffset_ = shown.page;
  }
}

void CFormat_TXT::ChooseEncoding(const std::string& choice) {
  const std::string before = encoding_;
  UseEncoding(choice);
  if (file_ == INVALID_HANDLE_VALUE || encoding_ == before) return;
  // Byte offsets mean the same place in any encoding.
  RepaginateAtPlace();
}

void CFormat_TXT::RepaginateAtPlace() {
  if (file_ == INVALID_HANDLE_VALUE) return;
  // The new pagination returns to the screen holding the start of the one shown.
  ResumeAtPlaceShown();
  currentPage = 0;
  readPosition_ = 0;
  lastConsumed_ = 0;
  StartPagination();
}

bool CFormat_TXT::LineEndsBefore(int position) {
  if (position <= 0) return true;
  const int from = std::max(0, position - 2);
  char before[2] = {};
  DWORD read = 0;
  SetFilePointer(file_, from, nullptr, FILE_BEGIN);
  return ReadFile(file_, before, static_cast<DWORD>(position - from), &read, nullptr) &&
         screenCodec_->EndsWithLineEnd(std::string_view(before, read));
}

bool CFormat_TXT::MappedRange(int index, int& start, int& length) {
  PageMapEntry first;
  PageMapEntry next;
  if (!ReadEntry(index, first) || !ReadEntry(index + 1, next)) return false;
  // The map may come from a file beside the document: its range is read only when it lies
  // within the document as it is now.
  const DWORD size = GetFileSize(file_, nullptr);
  if (size == INVALID_FILE_SIZE || first.page < 0 || next.page < first.page || static_cast<DWORD>(next.page) > size) {
    return false;
  }
  start = first.page;
  length = next.page - first.page;
  return true;
}

int CFormat_TXT::GetScreenText(int index, CTextBufor& out) {
  if (file_ == INVALID_HANDLE_VALUE) return kNoUsableFile;
  int start = 0;
  int length = 0;
  if (!IsScreenAvailable(index) || !MappedRange(index, start, length)) return kScreenNotAvailable;
  // A mapped screen ends where a character does: text in the device's code page is read as it is.
  if (textCodec_->InAnsiCodePage()) {
    ReadAt(start, length, out);
  } else {
    ReadScreen(start, length, true, *textCodec_, out);
  }
  return 0;
}

CTextBufor* CFormat_TXT::GetScreen(int index) {
  if (file_ == INVALID_HANDLE_VALUE || index < 0) return nullptr;
  if (paginationStatus.load() == kPaginationComplete && index >= pageCount.load()) return nullptr;

  int length = 0;
  int start = 0;
  bool readAhead = false;
  if (index + 1 < EntryCount()) {
    if (!MappedRange(index, start, length)) return nullptr;
    readPosition_ = start;
  } else if (index == currentPage) {
    length = ReadAheadBytes();
    readAhead = true;
  } else if (index == currentPage + 1) {
    readPosition_ += lastConsumed_;
    length = ReadAheadBytes();
    readAhead = true;
  } else if (index == currentPage - 1) {
    length = lastConsumed_;
    readPosition_ = std::max(0, readPosition_ - lastConsumed_);
  } else {
    return nullptr;
  }
  screenStartsLine = LineEndsBefore(readPosition_);
  lastConsumed_ = ReadScreen(readPosition_, length, !readAhead, *screenCodec_, screenText);
  return &screenText;
}

void CFormat_TXT::SetConsumed(int count) {
  // The layout counts wide characters; positions in the file are bytes.
  lastConsumed_ = screenCodec_->ByteCount(count);
}

int CFormat_TXT::StartPagination() {
  if (file_ == INVALID_HANDLE_VALUE) return 0;
  StopWorker();
  placeRead_.reset();
  paginationStatus = kPaginationInProgress;
  ResetPageMap(0);

  CMyString pathCopy(path_);
  std::u16string widePath = pathCopy.GetWide() != nullptr ? pathCopy.GetWide() : u"";
  const int lines = linesPerScreen;
  const bool ignoreBreaks = ignoreLineBreaks != 0;
  const HFONT measuringFont = fontHandle;
  const int result = StartWorker([this, widePath, lines, ignoreBreaks, measuringFont, encoding = encoding_] {
    workerState = kWorkerRunning;
    if (CancelRequested()) {
      EndWorker(kPaginationCancelled);
      return;
    }
    TextPaginationJob job{widePath.c_str(),
                          window,
                          measuringFont,
                          lines,
                          ignoreBreaks,
                          encoding,
                          [this] { return CancelRequested(); },
                          [this](std::span<const std::int32_t> starts) { AddScreenStarts(starts); }};
    switch (PaginateTextFile(job)) {
      case TextPaginationResult::Complete:
        // The screen count is known before the status says complete, so no reader ever sees a
        // complete pagination without its screens.
        pageCount = std::max(0, EntryCount() - 1);
        EndWorker(kPaginationComplete);
        break;
      case TextPaginationResult::Cancelled:
        EndWorker(kPaginationCancelled);
        break;
      default:
        EndWorker(kPaginationFailed);
        break;
    }
  });
  if (result != 0) {
    MessageBoxW(window, u"Application must close due to the lack of memory.", u"Memmory error", MB_ICONERROR);
    PostQuitMessage(0);
  }
  return result;
}

int CFormat_TXT::OnPaginationDone() {
  const int result = CFormat_General::OnPaginationDone();
  if (result != 0) return result;
  pageCount = std::max(0, EntryCount() - 1);
  if (resumeOffset_ && paginationStatus.load() == kPaginationComplete) {
    if (!ReaderMovedDuringPagination()) {
      currentPage = ScreenHolding(*resumeOffset_);
      placeRead_ = PlaceRead{*resumeOffset_, currentPage};
    }
    resumeOffset_.reset();
  }
  return 0;
}

int CFormat_TXT::ScreenHolding(std::int32_t offset) {
  // Screen starts grow with the index: the last start at or before the offset, found by halving.
  int low = 0;
  int high = pageCount.load() - 1;
  while (low < high) {
    const int middle = low + (high - low + 1) / 2;
    PageMapEntry start;
    if (ReadEntry(middle, start) && start.page <= offset) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return low;
}

std::int64_t CFormat_TXT::MapExtent() {
  const DWORD size = GetFileSize(file_, nullptr);
  return size == INVALID_FILE_SIZE ? 0 : std::int64_t{size};
}
