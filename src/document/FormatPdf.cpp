#include "document/FormatPdf.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "document/CacheFile.h"
#include "document/DocumentFile.h"
#include "document/PdfPagination.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/thread.h"

namespace {

// Pages looked at for running heads and feet: all of a shorter document.
constexpr int kRunningHeadSamplePages = 24;

std::string Narrow(const CMyString& text) { return text.Text() != nullptr ? std::string(text.Text()) : std::string(); }

void WriteToFile(void* stream, const char* text, int length) {
  static_cast<TextExportFile*>(stream)->Write(std::string_view(text, static_cast<std::size_t>(length)));
}

// Running heads and feet from a sample of pages spread over the document: a running head stands on
// most pages, so it stands on most of the sample, and finding it costs a few pages however long the
// document. Nothing once `stop` says so.
std::optional<RunningLines> SampleRunningLines(PDFDoc& document, int pageCount, const std::function<bool()>& stop) {
  std::vector<std::u16string> pages;
  const int sample = std::min(pageCount, kRunningHeadSamplePages);
  for (int i = 0; i < sample; ++i) {
    if (stop && stop()) return std::nullopt;
    const int page = 1 + static_cast<int>(static_cast<std::int64_t>(i) * pageCount / sample);
    std::string text;
    if (ExtractPdfText(document, page, page, &AppendToString, &text)) pages.push_back(AnsiToWide(text));
  }
  return RunningLines::Find(pages);
}

}  // namespace

const std::string* CPdfPageTexts::Get(PDFDoc& document, int page) {
  ++uses_;
  for (Kept& kept : kept_) {
    if (kept.page != page) continue;
    kept.lastUse = uses_;
    return &kept.text;
  }
  Kept fresh;
  fresh.page = page;
  fresh.lastUse = uses_;
  if (ExtractPdfPage(document, page, &AppendToString, &fresh.text) == PdfPageText::Failed) return nullptr;
  ++extractions_;
  if (page >= 0) {
    if (counts_.size() <= static_cast<std::size_t>(page)) counts_.resize(static_cast<std::size_t>(page) + 1, 0);
    ++counts_[static_cast<std::size_t>(page)];
  }
  kept_.push_back(std::move(fresh));
  Evict();
  return &kept_.back().text;
}

void CPdfPageTexts::Protect(int first, int last) {
  protectedFirst_ = first;
  protectedLast_ = last;
}

void CPdfPageTexts::Evict() {
  // The page used last is the one just added, at the back: it always stays, and so do the
  // protected pages.
  const auto evictable = [this](const Kept& kept) {
    return kept.page != protectedFirst_ && kept.page != protectedLast_;
  };
  std::size_t others = 0;
  std::size_t otherBytes = 0;
  for (auto it = kept_.begin(); it + 1 != kept_.end(); ++it) {
    if (!evictable(*it)) continue;
    ++others;
    otherBytes += it->text.size();
  }
  while (others > 0 && (others + 1 > kMaxPages || otherBytes > kMaxBytes)) {
    auto oldest = kept_.end();
    for (auto it = kept_.begin(); it + 1 != kept_.end(); ++it) {
      if (evictable(*it) && (oldest == kept_.end() || it->lastUse < oldest->lastUse)) oldest = it;
    }
    --others;
    otherBytes -= oldest->text.size();
    kept_.erase(oldest);
  }
}

void CPdfPageTexts::Clear() {
  kept_.clear();
  protectedFirst_ = 0;
  protectedLast_ = 0;
}

int CPdfPageTexts::ExtractionsOf(int page) const {
  return page >= 0 && static_cast<std::size_t>(page) < counts_.size() ? counts_[static_cast<std::size_t>(page)] : 0;
}

void CPdfPageTexts::ResetCounts() {
  counts_.clear();
  extractions_ = 0;
}

CFormat_PDF::CFormat_PDF(const char* fileName, HWND view, const CMyString& ownerPassword, const CMyString& userPassword,
                         bool loadCache, const SourceSetup& setup, PdfOpened* opened)
    : CFormat_General(view), ownerPassword_(ownerPassword), userPassword_(userPassword) {
  Configure(setup);
  openStatus = kNoFileName;
  if (fileName == nullptr || *fileName == '\0') return;
  fileName_ = fileName;
  openStatus = OpenDocument(opened);
  if (openStatus != 0) return;
  ResetPageMap(1);
  const CacheUse cache = loadCache ? LoadCache() : CacheUse::Rejected;
  if (cache == CacheUse::Rejected) {
    currentPage = 0;
    ignoreLineBreaks = 1;
    showPage = 1;
    font = StartFont();
    RecreateFontHandle();
    UpdateMetrics();
  }
  if (cache != CacheUse::Used) StartPagination();
}

CFormat_PDF::~CFormat_PDF() {
  SaveCache(0);
  StopWorker();
}

PdfOpenResult CFormat_PDF::OpenEngineDocument(PdfDocument& document, bool rebuildXref) {
  return OpenPdfDocument(Narrow(fileName_), Narrow(ownerPassword_), Narrow(userPassword_), document, rebuildXref,
                         [flag = xrefRebuilt_] { *flag = true; });
}

int CFormat_PDF::OpenDocument(PdfOpened* opened) {
  if (!engine_.HasTextEncoding()) return kPrerequisiteMissing;
  PdfOpenResult result = PdfOpenResult::NotParsed;
  if (opened != nullptr) {
    result = opened->result;
    document_ = std::move(opened->document);
    xrefRebuilt_ = opened->xrefRebuilt;
  } else {
    result = OpenEngineDocument(document_, false);
  }
  switch (result) {
    case PdfOpenResult::Ok:
      break;
    case PdfOpenResult::Encrypted:
      return kDocumentEncrypted;
    default:
      return kDocumentNotParsed;
  }
  pdfPageCount_ = ::PdfPageCount(*document_);
  title_ = PdfTitle(*document_);
  return 0;
}

CacheUse CFormat_PDF::LoadCache() {
  std::optional<PageMapEntry> place;
  std::int32_t version = 0;
  const CacheUse cache =
      LoadCacheFile(fileName_.Text(), DocumentKind::Pdf, kCacheVersionPdfPlace, pdfPageCount_, place, version);
  // An older file is rewritten at once in the current version.
  if (cache == CacheUse::Used && version != kCacheVersionPdf) SaveCache(0);
  // The pagination that starts now goes back to the place of a file that no longer fits.
  if (place) {
    resumePage_ = place->page;
    resumeOffset_ = OwnPosition(*place);
  }
  return cache;
}

int CFormat_PDF::SaveCache(int) {
  // A document without text keeps no cache file: every opening paginates it again, which is quick
  // for pages without text, and so explains it again.
  if (withoutText_.load()) return 0;
  return SaveCacheFile(fileName_.Text(), kCacheVersionPdf);
}

std::optional<PageMapEntry> CFormat_PDF::ReadingPlace() {
  // Until the reader moves, a pagination in progress is to go back to where it started.
  if (paginationStatus.load() != kPaginationComplete && !ReaderMovedDuringPagination()) {
    return PageMapEntry{resumePage_, resumeOffset_, 0};
  }
  return CFormat_General::ReadingPlace();
}

bool CFormat_PDF::TakeNoTextNotice() {
  if (!withoutText_.load() || noTextNoticeTaken_) return false;
  noTextNoticeTaken_ = true;
  return true;
}

bool CFormat_PDF::IsPlausibleRange(const PageMapEntry& first, const PageMapEntry& next) const {
  return first.page >= 1 && first.page <= next.page && next.page <= pdfPageCount_ && OwnPosition(first) >= 0 &&
         OwnPosition(first) <= next.offset;
}

void CFormat_PDF::FollowXrefRebuild() {
  if (!document_ || ownXrefRebuilt_ || !xrefRebuilt_->load()) return;
  ownXrefRebuilt_ = true;
  pageTexts_.Clear();
  runningHeads_.reset();
  // A document keeps what it read before its table was rebuilt (its page count and page tree among
  // it), so it is opened again and rebuilt at once, as a pagination's documents are.
  PdfDocument rebuilt;
  if (OpenEngineDocument(rebuilt, true) != PdfOpenResult::Ok) {
    // The file changed since it was opened: the open document is the nearest reading left.
    RebuildPdfXref(*document_);
    return;
  }
  document_ = std::move(rebuilt);
  pdfPageCount_ = ::PdfPageCount(*document_);
}

int CFormat_PDF::ExtractScreenText(int index, CTextBufor& out) {
  out.Clear();
  FollowXrefRebuild();
  PageMapEntry first;
  PageMapEntry next;
  if (!ReadEntry(index, first) || !ReadEntry(index + 1, next)) return kScreenNotAvailable;
  // The map may come from a file beside the document: only a range within the document's pages
  // and text is read.
  if (!IsPlausibleRange(first, next)) return kScreenNotAvailable;
  // The next entry's offset counts from the beginning of the first page: the screen is the text
  // of its pages put together, from `start` up to `end`.
  const std::int64_t start = OwnPosition(first);
  const std::int64_t end = next.offset;
  if (out.Reserve(static_cast<int>(end - start), true) == 0) return kOutOfMemory;
  pageTexts_.Protect(first.page, next.page);
  bool startsLine = start == 0;
  std::int64_t pageStart = 0;
  for (int page = first.page; page <= next.page; ++page) {
    const std::string* text = pageTexts_.Get(*document_, page);
    if (text == nullptr) {
      out.Clear();
      return kOutOfMemory;
    }
    const std::int64_t pageEnd = pageStart + static_cast<std::int64_t>(text->size());
    if (start > pageStart && start <= pageEnd) {
      const char before = (*text)[static_cast<std::size_t>(start - 1 - pageStart)];
      startsLine = before == '\n' || before == '\r';
    }
    // The part of this page that lies within the screen.
    const std::int64_t from = std::max(start, pageStart);
    const std::int64_t to = std::min(end, pageEnd);
    if (to > from) {
      std::memcpy(out.Data() + (from - start), text->data() + (from - pageStart), static_cast<std::size_t>(to - from));
    }
    pageStart = pageEnd;
  }
  if (end > pageStart) {
    out.Clear();
    return kScreenNotAvailable;
  }
  out.SetLength(static_cast<int>(end - start));
  if (&out == &screenText) screenStartsLine = startsLine;
  return 0;
}

CTextBufor* CFormat_PDF::GetScreen(int index) {
  if (!IsScreenAvailable(index)) return nullptr;
  return ExtractScreenText(index, screenText) == 0 ? &screenText : nullptr;
}

int CFormat_PDF::GetScreenText(int index, CTextBufor& out) {
  if (!IsScreenAvailable(index)) return kScreenNotAvailable;
  return ExtractScreenText(index, out);
}

int CFormat_PDF::StartPagination() {
  StopWorker();
  AdoptSampledHeads();
  paginationStatus = kPaginationInProgress;
  // The place shown becomes the resume position. A restart before the previous pagination has
  // mapped the screen on display keeps the position that pagination was to return to.
  PageMapEntry shown;
  if (ReadEntry(currentPage, shown)) {
    resumePage_ = shown.page;
    resumeOffset_ = OwnPosition(shown);
  }
  ResetPageMap(1);

  // Running heads not known yet are sought beside the pagination rather than before it, so the
  // first screen does not wait for the sample; until they are known the screens are made without.
  const bool seekHeads = ignoreLineBreaks != 0 && !runningHeads_;
  headsSought_ = seekHeads;
  headsFound_ = false;
  PdfPaginationJob job{Narrow(fileName_),
                       Narrow(ownerPassword_),
                       Narrow(userPassword_),
                       window,
                       fontHandle,
                       linesPerScreen,
                       ignoreLineBreaks != 0,
                       ignoreLineBreaks != 0 && runningHeads_ ? *runningHeads_ : RunningLines{},
                       [this] { return CancelRequested() || headsFound_.load(); },
                       {},
                       extractors,
                       xrefRebuilt_->load(),
                       [flag = xrefRebuilt_] { *flag = true; }};
  return StartWorker([this, job = std::move(job), seekHeads, pages = pdfPageCount_]() mutable {
    workerState = kWorkerRunning;
    if (CancelRequested()) {
      EndWorker(kPaginationCancelled);
      return;
    }
    // The seeker starts once the screen the view waits for is mapped, so it takes no processor
    // time from that screen; a pagination that ends first seeks them itself.
    std::thread seeker;
    bool sought = !seekHeads;
    job.addEntry = [this, &job, &seeker, &sought, pages](const PageMapEntry& entry) {
      AddEntry(entry);
      if (sought || startScreenPending_.load()) return;
      sought = true;
      try {
        seeker = StartWorkerThread([this, &job, pages] { SeekRunningHeads(job, pages); });
      } catch (const std::system_error&) {
        SeekRunningHeads(job, pages);
      }
    };
    const PdfPaginationResult result = PaginatePdf(job);
    if (seeker.joinable()) seeker.join();
    if (!sought && (result == PdfPaginationResult::Complete || result == PdfPaginationResult::CompleteWithoutText)) {
      SeekRunningHeads(job, pages);
    }
    // Running heads found: the screens mapped so far kept them, so the map is made again.
    if (headsFound_.load() && !CancelRequested()) {
      paginateAgain_ = true;
      EndWorker(kPaginationCancelled);
      return;
    }
    // Pages read before a rebuild may read otherwise after it: the map is made again, every
    // document rebuilt from the start.
    if (!job.rebuildXref && xrefRebuilt_->load() && result != PdfPaginationResult::Cancelled) {
      paginateAgain_ = true;
      EndWorker(kPaginationCancelled);
      return;
    }
    switch (result) {
      case PdfPaginationResult::Complete:
      case PdfPaginationResult::CompleteWithoutText:
        withoutText_ = result == PdfPaginationResult::CompleteWithoutText;
        pageCount = std::max(0, EntryCount() - 1);
        EndWorker(kPaginationComplete);
        break;
      case PdfPaginationResult::Cancelled:
        EndWorker(kPaginationCancelled);
        break;
      default:
        EndWorker(kPaginationFailed);
        break;
    }
  });
}

int CFormat_PDF::OnPaginationDone() {
  const int result = CFormat_General::OnPaginationDone();
  if (result != 0) return result;
  AdoptSampledHeads();
  if (paginateAgain_.exchange(false)) {
    FollowXrefRebuild();
    return StartPagination();
  }
  if (ReaderMovedDuringPagination()) return 0;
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

const RunningLines* CFormat_PDF::RunningHeads() {
  // While the pagination seeks them, its screens are made without, and so the view lays them out.
  if (!runningHeads_ && headsSought_) return nullptr;
  if (!runningHeads_) {
    // A map from a cache file: found here, before the first screen is laid out.
    FollowXrefRebuild();
    if (document_) runningHeads_ = SampleRunningLines(*document_, pdfPageCount_, {});
    if (!runningHeads_) runningHeads_ = RunningLines{};
  }
  return runningHeads_->Empty() ? nullptr : &*runningHeads_;
}

void CFormat_PDF::SeekRunningHeads(const PdfPaginationJob& job, int pages) {
  PdfDocument document;
  std::optional<RunningLines> found;
  if (OpenPdfDocument(job.path, job.ownerPassword, job.userPassword, document, job.rebuildXref, job.xrefRebuilt) ==
      PdfOpenResult::Ok) {
    found = SampleRunningLines(*document, pages, [this] { return CancelRequested(); });
    if (!found) return;
  } else {
    // The pagination cannot read the document either; it ends failed.
    found = RunningLines{};
  }
  const bool any = !found->Empty();
  {
    std::lock_guard lock(sampledMutex_);
    sampledHeads_ = std::move(found);
  }
  if (any) headsFound_ = true;
}

void CFormat_PDF::AdoptSampledHeads() {
  std::lock_guard lock(sampledMutex_);
  if (sampledHeads_) runningHeads_ = std::move(sampledHeads_);
  sampledHeads_.reset();
  headsSought_ = false;
}

ExportResult CFormat_PDF::ExportText(const WCHAR* path) {
  const std::optional<std::string> native = NativeOf(path != nullptr ? std::u16string_view(path) : u"");
  if (!native) return {kFileNotOpened, "the name cannot be a file name"};
  TextExportFile file(*native);
  FollowXrefRebuild();
  if (!ExtractPdfText(*document_, 1, pdfPageCount_, &WriteToFile, &file))
    return {kOutOfMemory, "the text cannot be extracted"};
  return file.Commit();
}
