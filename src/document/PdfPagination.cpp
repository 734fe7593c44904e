#include "document/PdfPagination.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "document/MeasuringContext.h"
#include "document/PdfEngine.h"
#include "document/TextBufor.h"
#include "layout/LineFitting.h"
#include "platform/codepage.h"
#include "platform/font.h"
#include "platform/thread.h"

namespace {

int StartOf(const std::vector<std::int32_t>& pageEnds, int k) {
  return k == 0 ? 0 : pageEnds[static_cast<std::size_t>(k - 1)];
}

// The list of pages whose text lies after the last screen start, with their ends.
struct CarriedPages {
  int first = 1;
  std::vector<std::int32_t> ends;
  std::int32_t Length() const { return ends.empty() ? 0 : ends.back(); }
};

// Fits the text of a batch into lines. The unfinished last line of a batch is fitted again with
// the next batch's text, as the layout sees the two batches joined; only the document's end
// finishes it where it stands. A screen start is handed on only once a line follows it, so the
// document never ends on a screen that shows nothing.
class BatchFitter {
 public:
  BatchFitter(HDC dc, const PdfPaginationJob& job)
      : dc_(dc), job_(job), counter_(job.linesPerScreen), width_(AvailableLineWidth()) {}

  // `text` continues the tail left by the previous batch; `base` is the position of the tail's
  // start. Appends the screen starts found to `starts`, in increasing order; false when a line
  // could not be measured.
  bool Fit(std::string_view text, std::int32_t base, bool final, std::vector<std::int32_t>& starts) {
    tail_.append(text);
    const std::u16string wide = AnsiToWide(tail_);
    int widePos = 0;
    int bytePos = 0;
    while (widePos < static_cast<int>(wide.size())) {
      const LineFit line = FitLine(dc_, wide.data() + widePos, static_cast<int>(wide.size()) - widePos, width_,
                                   job_.ignoreLineBreaks, atLineStart_, &job_.runningLines);
      if (!line.measured) return false;
      if (line.windowReachedEnd && !final) break;
      bytePos += WideCountToByteCount(std::string_view(tail_).substr(static_cast<std::size_t>(bytePos)), line.consumed);
      widePos += line.consumed;
      atLineStart_ = line.endsLine;
      if (!line.makesLine) continue;
      if (pendingStart_ >= 0) starts.push_back(pendingStart_);
      pendingStart_ = counter_.CountLine() ? base + bytePos : -1;
    }
    tail_.erase(0, static_cast<std::size_t>(bytePos));
    return true;
  }

  std::int32_t TailLength() const { return static_cast<std::int32_t>(tail_.size()); }

  // Positions now count from `newStart` of the old count.
  void MoveOrigin(std::int32_t newStart) {
    if (pendingStart_ >= 0) pendingStart_ -= newStart;
  }

 private:
  HDC dc_;
  const PdfPaginationJob& job_;
  ScreenLineCounter counter_;
  int width_;
  std::string tail_;
  bool atLineStart_ = true;
  std::int32_t pendingStart_ = -1;
};

// Builds the page map from the pages' text, handed over in page order in parts of one or more
// pages: fits each part after the ones before and turns its screen starts into entries.
class PageMapBuilder {
 public:
  PageMapBuilder(HDC dc, const PdfPaginationJob& job, int pages) : job_(job), fitter_(dc, job), pages_(pages) {}

  // Fits `text`, the text of pages first, first + 1, ...; ends[k] is the end of its page k counted
  // from the start of `text`. False when a line could not be measured.
  bool Fit(int first, std::string_view text, const std::vector<std::int32_t>& ends) {
    if (carried_.ends.empty()) carried_.first = first;
    const std::int32_t before = carried_.Length();
    for (std::int32_t end : ends) carried_.ends.push_back(before + end);
    lastFitted_ = first + static_cast<int>(ends.size()) - 1;
    const std::int32_t tailStart = before - fitter_.TailLength();
    starts_.clear();
    if (!fitter_.Fit(text, tailStart, lastFitted_ == pages_, starts_)) return false;

    const int startPage = TurnStartsIntoEntries(carried_.first, carried_.ends, starts_, job_.addEntry);
    const std::int32_t newStart = StartOf(carried_.ends, startPage);
    carried_.ends.erase(carried_.ends.begin(), carried_.ends.begin() + startPage);
    for (std::int32_t& end : carried_.ends) end -= newStart;
    carried_.first += startPage;
    fitter_.MoveOrigin(newStart);
    return true;
  }

  // The final entry: the end of the text fitted, counted from the page of the last screen start.
  // Also after a cancel; none when no page was fitted.
  void Finish() {
    if (lastFitted_ > 0) job_.addEntry(PageMapEntry{lastFitted_, carried_.Length(), carried_.Length()});
  }

 private:
  const PdfPaginationJob& job_;
  BatchFitter fitter_;
  int pages_;
  CarriedPages carried_;
  int lastFitted_ = 0;
  std::vector<std::int32_t> starts_;
};

// The pages' text of a document extracted by several threads, each with its own engine document:
// the fitting thread, which also fits the pages in order, and helpers of its own. Pages are handed
// out in order, and a page is handed out only within the window after the last page fitted, so
// memory stays bounded, a page's slot is free when it is handed out, and the page the fitting
// waits for is always being extracted.
class ParallelExtraction {
 public:
  enum class Outcome { Ready, Failed, Stopped };

  // Starts `helpers` threads beside the fitting thread.
  ParallelExtraction(const PdfPaginationJob& job, int pages, int helpers)
      : job_(job),
        pages_(pages),
        window_(kPdfPagesAheadPerExtractor * (helpers + 1)),
        slots_(static_cast<std::size_t>(window_)) {
    for (int i = 0; i < helpers; ++i) {
      try {
        threads_.push_back(StartWorkerThread([this] { Help(); }));
      } catch (const std::system_error&) {
        // Fewer helpers then; with none the fitting thread extracts every page itself.
        break;
      }
    }
  }
  ~ParallelExtraction() {
    Stop();
    for (std::thread& thread : threads_) thread.join();
  }
  ParallelExtraction(const ParallelExtraction&) = delete;
  ParallelExtraction& operator=(const ParallelExtraction&) = delete;

  // The next page to extract when the window has room for it; 0 when it has none, every page has
  // been handed out, or the extraction has ended.
  int Claim() {
    std::lock_guard lock(mutex_);
    return ClaimLocked();
  }

  // Hands in the text of a page that Claim gave, and whether it has text of its own.
  void Deposit(int page, std::string text, bool hasText) {
    bool awaited = false;
    {
      std::lock_guard lock(mutex_);
      Slot(page) = Extracted{std::move(text), hasText};
      awaited = page == fitted_ + 1;
    }
    // Only the fitting waits for pages, and only for the one after the page it fitted last.
    if (awaited) pageReady_.notify_one();
  }

  // The text of `page`, the page after the one fitted last: Ready when it is there, nothing when
  // it is not (without `wait`), or, with `wait`, Ready once a helper has extracted it. Failed when
  // a helper could not open its document or make its text output; Stopped when a helper saw the
  // cancel request.
  std::optional<Outcome> Take(int page, std::string& text, bool& hasText, bool wait) {
    std::unique_lock lock(mutex_);
    std::optional<Extracted>& slot = Slot(page);
    if (wait) pageReady_.wait(lock, [&] { return slot.has_value() || failed_ || stopped_; });
    if (failed_) return Outcome::Failed;
    if (stopped_) return Outcome::Stopped;
    if (!slot) return std::nullopt;
    text = std::move(slot->text);
    hasText = slot->hasText;
    slot.reset();
    fitted_ = page;
    lock.unlock();
    // The window moved on by one page: one helper may claim it.
    windowMoved_.notify_one();
    return Outcome::Ready;
  }

  // Ends the helpers after the page each is extracting.
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    pageReady_.notify_all();
    windowMoved_.notify_all();
  }

 private:
  struct Extracted {
    std::string text;
    bool hasText = false;
  };

  std::optional<Extracted>& Slot(int page) { return slots_[static_cast<std::size_t>(page % window_)]; }

  int ClaimLocked() {
    if (stopped_ || failed_ || next_ > pages_ || next_ > fitted_ + window_) return 0;
    return next_++;
  }

  void Help() {
    PdfDocument document;
    if (OpenPdfDocument(job_.path, job_.ownerPassword, job_.userPassword, document, job_.rebuildXref,
                        job_.xrefRebuilt) != PdfOpenResult::Ok) {
      Fail();
      return;
    }
    for (;;) {
      int page = 0;
      {
        std::unique_lock lock(mutex_);
        windowMoved_.wait(lock, [&] { return stopped_ || failed_ || next_ > pages_ || next_ <= fitted_ + window_; });
        page = ClaimLocked();
      }
      if (page == 0) return;
      if (job_.cancelRequested()) {
        Stop();
        return;
      }
      std::string text;
      const PdfPageText extracted = ExtractPdfPage(*document, page, &AppendToString, &text);
      if (extracted == PdfPageText::Failed) {
        Fail();
        return;
      }
      Deposit(page, std::move(text), extracted == PdfPageText::WithText);
    }
  }

  void Fail() {
    {
      std::lock_guard lock(mutex_);
      failed_ = true;
    }
    pageReady_.notify_all();
    windowMoved_.notify_all();
  }

  const PdfPaginationJob& job_;
  const int pages_;
  const int window_;
  std::mutex mutex_;
  std::condition_variable pageReady_;    // the fitting waits for its next page
  std::condition_variable windowMoved_;  // the helpers wait for room in the window
  std::vector<std::optional<Extracted>> slots_;
  int next_ = 1;    // the next page to hand out
  int fitted_ = 0;  // the last page the fitting took
  bool failed_ = false;
  bool stopped_ = false;
  std::vector<std::thread> threads_;
};

PdfPaginationResult Completed(int pages, bool anyText) {
  return pages > 0 && !anyText ? PdfPaginationResult::CompleteWithoutText : PdfPaginationResult::Complete;
}

// One extractor: the calling thread extracts batches of one page, then two, then three, and fits
// each; the cancel request is looked at after every batch.
PdfPaginationResult PaginateInBatches(PDFDoc& document, int pages, PageMapBuilder& builder,
                                      const PdfPaginationJob& job) {
  CTextBufor batch;
  std::vector<std::int32_t> ends;
  bool anyText = false;
  for (int firstPage = 1, size = 1; firstPage <= pages; firstPage += size, size = std::min(size + 1, 3)) {
    const int lastPage = std::min(firstPage + size - 1, pages);
    ends.clear();
    for (int page = firstPage; page <= lastPage; ++page) {
      const PdfPageText extracted = ExtractPdfPage(document, page, &CFormat_General::AppendTextCallback, &batch);
      if (extracted == PdfPageText::Failed) return PdfPaginationResult::Failed;
      anyText = anyText || extracted == PdfPageText::WithText;
      ends.push_back(batch.Length());
    }
    const std::string_view text(batch.Text() != nullptr ? batch.Text() : "", static_cast<std::size_t>(batch.Length()));
    // A line that cannot be measured (the window has gone) would be counted wrong: the map is
    // never finished from it.
    if (!builder.Fit(firstPage, text, ends)) return PdfPaginationResult::Cancelled;
    batch.Clear();
    if (job.cancelRequested()) {
      builder.Finish();
      return PdfPaginationResult::Cancelled;
    }
  }
  builder.Finish();
  return Completed(pages, anyText);
}

// Several extractors: the calling thread fits the pages in order as they come, and extracts pages
// itself whenever the next page to fit is not there yet; it looks at the cancel request after
// every page it extracts or fits.
PdfPaginationResult PaginateInParallel(PDFDoc& document, ParallelExtraction& extraction, int pages,
                                       PageMapBuilder& builder, const PdfPaginationJob& job) {
  std::string text;
  std::vector<std::int32_t> ends(1);
  bool hasText = false;
  bool anyText = false;
  int next = 1;  // the next page to fit
  while (next <= pages) {
    if (job.cancelRequested()) {
      builder.Finish();
      return PdfPaginationResult::Cancelled;
    }
    // The next page is there: fit it. Else extract one while there is room, else wait for it.
    std::optional<ParallelExtraction::Outcome> taken = extraction.Take(next, text, hasText, false);
    if (!taken) {
      if (const int page = extraction.Claim(); page != 0) {
        std::string own;
        const PdfPageText extracted = ExtractPdfPage(document, page, &AppendToString, &own);
        if (extracted == PdfPageText::Failed) return PdfPaginationResult::Failed;
        extraction.Deposit(page, std::move(own), extracted == PdfPageText::WithText);
        continue;
      }
      taken = extraction.Take(next, text, hasText, true);
    }
    if (*taken == ParallelExtraction::Outcome::Failed) return PdfPaginationResult::Failed;
    if (*taken == ParallelExtraction::Outcome::Stopped) {
      builder.Finish();
      return PdfPaginationResult::Cancelled;
    }
    ends[0] = static_cast<std::int32_t>(text.size());
    if (!builder.Fit(next, text, ends)) return PdfPaginationResult::Cancelled;
    anyText = anyText || hasText;
    ++next;
  }
  builder.Finish();
  return Completed(pages, anyText);
}

}  // namespace

int TurnStartsIntoEntries(int first, const std::vector<std::int32_t>& pageEnds, const std::vector<std::int32_t>& starts,
                          const std::function<void(const PageMapEntry&)>& addEntry) {
  const int last = static_cast<int>(pageEnds.size()) - 1;
  int k = 0;
  int previous = 0;
  for (std::int32_t s : starts) {
    // A start that falls exactly on a page end belongs to the earlier page.
    while (k < last && s > pageEnds[static_cast<std::size_t>(k)]) ++k;
    if (k == previous) {
      addEntry(PageMapEntry{first + k, s - StartOf(pageEnds, k), 0});
    } else {
      addEntry(PageMapEntry{first + k, s - StartOf(pageEnds, previous), s - StartOf(pageEnds, k)});
    }
    previous = k;
  }
  return previous;
}

int PdfExtractorCount(int requested, int pages) {
  const int wanted = requested > 0 ? requested : static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
  return std::max(1, std::min(wanted, pages));
}

PdfPaginationResult PaginatePdf(const PdfPaginationJob& job) {
  PdfDocument document;
  if (OpenPdfDocument(job.path, job.ownerPassword, job.userPassword, document, job.rebuildXref, job.xrefRebuilt) !=
      PdfOpenResult::Ok) {
    return PdfPaginationResult::Failed;
  }
  const int pages = PdfPageCount(*document);
  job.addEntry(PageMapEntry{1, 0, 0});

  MeasuringContext dc(job.window, job.font);
  PageMapBuilder builder(dc.Get(), job, pages);
  const int extractors = PdfExtractorCount(job.extractors, pages);
  if (extractors == 1) return PaginateInBatches(*document, pages, builder, job);
  // The calling thread is one of the extractors.
  ParallelExtraction extraction(job, pages, extractors - 1);
  return PaginateInParallel(*document, extraction, pages, builder, job);
}
