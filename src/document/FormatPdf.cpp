#include "document/FormatPdf.h"

#include <algorithm>
#include <memory>

#include "dialogs/FontSettings.h"
#include "document/CacheFile.h"
#include "document/PdfPagination.h"
#include "platform/file.h"

namespace {

std::string Narrow(const CMyString& text) { return text.Text() != nullptr ? std::string(text.Text()) : std::string(); }

struct ExportTarget {
  HANDLE file;
  bool failed = false;
};

void WriteToFile(void* stream, const char* text, int length) {
  auto* target = static_cast<ExportTarget*>(stream);
  DWORD written = 0;
  if (target->failed) return;
  if (!WriteFile(target->file, text, static_cast<DWORD>(length), &written, nullptr) ||
      written != static_cast<DWORD>(length)) {
    target->failed = true;
  }
}

}  // namespace

CFormat_PDF::CFormat_PDF(const char* fileName, HWND view, const CMyString& ownerPassword,
                         const CMyString& userPassword, bool loadCache)
    : CFormat_General(view), ownerPassword_(ownerPassword), userPassword_(userPassword) {
  openStatus = kNoFileName;
  if (fileName == nullptr || *fileName == '\0') return;
  fileName_ = fileName;
  openStatus = OpenDocument();
  if (openStatus != 0) return;
  ResetPageMap(1);
  const CacheUse cache = loadCache ? LoadCache() : CacheUse::Rejected;
  if (cache == CacheUse::Rejected) {
    currentPage = 0;
    ignoreLineBreaks = 1;
    showPage = 1;
    GetDefaultLogFont(&font);
    RecreateFontHandle();
    UpdateMetrics();
  }
  if (cache != CacheUse::Used) StartPagination();
}

CFormat_PDF::~CFormat_PDF() {
  SaveCache(0);
  StopWorker();
}

int CFormat_PDF::OpenDocument() {
  if (!engine_.HasTextEncoding()) return kNoTextEncoding;
  switch (OpenPdfDocument(Narrow(fileName_), Narrow(ownerPassword_), Narrow(userPassword_), document_)) {
    case PdfOpenResult::Ok: break;
    case PdfOpenResult::Encrypted: return kDocumentEncrypted;
    default: return kDocumentNotParsed;
  }
  pdfPageCount_ = ::PdfPageCount(*document_);
  return 0;
}

CacheUse CFormat_PDF::LoadCache() {
  std::optional<PageMapEntry> place;
  std::int32_t version = 0;
  const CacheUse cache = LoadCacheFile(fileName_.Text(), DocumentKind::Pdf, kCacheVersionPdf, pdfPageCount_, place, version);
  // An older file is rewritten at once in the current version.
  if (cache == CacheUse::Used && version != kCacheVersionPdf) SaveCache(0);
  // The pagination that starts now goes back to the place of a file that no longer fits.
  if (place) {
    resumePage_ = place->page;
    resumeOffset_ = OwnPosition(*place);
  }
  return cache;
}

int CFormat_PDF::SaveCache(int) { return SaveCacheFile(fileName_.Text(), kCacheVersionPdf); }

bool CFormat_PDF::IsPlausibleRange(const PageMapEntry& first, const PageMapEntry& next) const {
  return first.page >= 1 && first.page <= next.page && next.page <= pdfPageCount_ && OwnPosition(first) >= 0 &&
         OwnPosition(first) <= next.offset;
}

int CFormat_PDF::ExtractScreenText(int index, CTextBufor& out, bool remember) {
  PageMapEntry first;
  PageMapEntry next;
  if (!ReadEntry(index, first) || !ReadEntry(index + 1, next)) return kScreenNotAvailable;
  // The map may come from a file beside the document: only a range within the document's pages
  // and text is read.
  if (!IsPlausibleRange(first, next)) return kScreenNotAvailable;
  if (rememberedFirst_ == first.page && rememberedLast_ == next.page) {
    out.CopyFrom(rememberedText_);
  } else {
    out.Clear();
    if (!ExtractPdfText(*document_, first.page, next.page, &CFormat_General::AppendTextCallback, &out)) {
      return kOutOfMemory;
    }
    if (remember) {
      rememberedFirst_ = first.page;
      rememberedLast_ = next.page;
      rememberedText_.CopyFrom(out);
    }
  }
  // The text starts at the beginning of the first page; the next entry's offset counts from there.
  const std::int32_t start = OwnPosition(first);
  const std::int32_t end = next.offset;
  if (end > out.Length()) {
    out.Clear();
    return kScreenNotAvailable;
  }
  if (&out == &screenText) {
    screenStartsLine = start == 0 || out.Text()[start - 1] == '\n' || out.Text()[start - 1] == '\r';
  }
  out.SetLength(end);
  out.RemoveRange(start, 0);
  return 0;
}

CTextBufor* CFormat_PDF::GetScreen(int index) {
  if (!IsScreenAvailable(index)) return nullptr;
  return ExtractScreenText(index, screenText, true) == 0 ? &screenText : nullptr;
}

int CFormat_PDF::GetScreenText(int index, CTextBufor& out) {
  if (!IsScreenAvailable(index)) return kScreenNotAvailable;
  out.Clear();
  return ExtractScreenText(index, out, false);
}

int CFormat_PDF::StartPagination() {
  StopWorker();
  paginationStatus = kPaginationInProgress;
  // The place shown becomes the resume position. A restart before the previous pagination has
  // mapped the screen on display keeps the position that pagination was to return to.
  PageMapEntry shown;
  if (ReadEntry(currentPage, shown)) {
    resumePage_ = shown.page;
    resumeOffset_ = OwnPosition(shown);
  }
  ResetPageMap(1);

  PdfPaginationJob job{Narrow(fileName_), Narrow(ownerPassword_), Narrow(userPassword_), window, fontHandle,
                       linesPerScreen, ignoreLineBreaks != 0,
                       [this] { return CancelRequested(); },
                       [this](const PageMapEntry& entry) { AddEntry(entry); }, extractors};
  return StartWorker([this, job = std::move(job)] {
    workerState = kWorkerRunning;
    if (CancelRequested()) {
      EndWorker(kPaginationCancelled);
      return;
    }
    switch (PaginatePdf(job)) {
      case PdfPaginationResult::Complete:
        pageCount = std::max(0, EntryCount() - 1);
        EndWorker(kPaginationComplete);
        break;
      case PdfPaginationResult::Cancelled: EndWorker(kPaginationCancelled); break;
      default: EndWorker(kPaginationFailed); break;
    }
  });
}

int CFormat_PDF::OnPaginationDone() {
  const int result = CFormat_General::OnPaginationDone();
  if (result != 0) return result;
  currentPage = 0;
  if (paginationStatus.load() != kPaginationComplete) return 0;
  // Back to the first screen at or after the place shown when pagination restarted; the final
  // entry closes the last screen and starts none.
  const int screens = pageCount.load();
  for (int i = 0; i < screens; ++i) {
    PageMapEntry entry;
    if (!ReadEntry(i, entry)) break;
    if (entry.page > resumePage_ || (entry.page == resumePage_ && OwnPosition(entry) >= resumeOffset_)) {
      currentPage = i;
      return 0;
    }
  }
  // The place lies in the last screen.
  if (screens > 0) currentPage = screens - 1;
  return 0;
}

int CFormat_PDF::ExportText(const WCHAR* path) {
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return kFileNotOpened;
  ExportTarget target{file};
  const bool extracted = ExtractPdfText(*document_, 1, pdfPageCount_, &WriteToFile, &target);
  const bool closed = CloseHandle(file) != FALSE;
  if (!extracted) return kOutOfMemory;
  // A text that could not be written whole is a failure, not a saved file.
  return target.failed || !closed ? kWriteFailed : 0;
}
