#include "document/PdfPagination.h"

#include <algorithm>

#include "document/PdfEngine.h"
#include "document/TextBufor.h"
#include "document/MeasuringContext.h"
#include "layout/LineFitting.h"
#include "platform/codepage.h"
#include "platform/font.h"

namespace {

int StartOf(const std::vector<std::int32_t>& pageEnds, int k) { return k == 0 ? 0 : pageEnds[static_cast<std::size_t>(k - 1)]; }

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
  BatchFitter(HDC dc, const PdfPaginationJob& job) : dc_(dc), job_(job), counter_(job.linesPerScreen), width_(AvailableLineWidth()) {}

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
                                   job_.ignoreLineBreaks, atLineStart_);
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

}  // namespace

int TurnStartsIntoEntries(int first, const std::vector<std::int32_t>& pageEnds,
                          const std::vector<std::int32_t>& starts,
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

PdfPaginationResult PaginatePdf(const PdfPaginationJob& job) {
  PdfDocument document;
  if (OpenPdfDocument(job.path, job.ownerPassword, job.userPassword, document) != PdfOpenResult::Ok) {
    return PdfPaginationResult::Failed;
  }
  const int pages = PdfPageCount(*document);
  job.addEntry(PageMapEntry{1, 0, 0});

  MeasuringContext dc(job.window, job.font);
  BatchFitter fitter(dc.Get(), job);
  CTextBufor batch;
  CarriedPages carried;
  int lastRendered = 0;
  bool cancelled = false;
  for (int firstPage = 1, size = 1; firstPage <= pages; firstPage += size, size = std::min(size + 1, 3)) {
    const int lastPage = std::min(firstPage + size - 1, pages);
    if (carried.ends.empty()) carried.first = firstPage;
    const std::int32_t before = carried.Length();
    for (int page = firstPage; page <= lastPage; ++page) {
      if (!ExtractPdfText(*document, page, page, &CFormat_General::AppendTextCallback, &batch)) {
        return PdfPaginationResult::Failed;
      }
      carried.ends.push_back(before + batch.Length());
      lastRendered = page;
    }
    const std::string_view text(batch.Text() != nullptr ? batch.Text() : "", static_cast<std::size_t>(batch.Length()));
    const std::int32_t tailStart = before - fitter.TailLength();
    std::vector<std::int32_t> starts;
    // A line that cannot be measured (the window has gone) would be counted wrong: the map is
    // never finished from it.
    if (!fitter.Fit(text, tailStart, lastPage == pages, starts)) return PdfPaginationResult::Cancelled;
    batch.Clear();

    const int startPage = TurnStartsIntoEntries(carried.first, carried.ends, starts, job.addEntry);
    const std::int32_t newStart = StartOf(carried.ends, startPage);
    carried.ends.erase(carried.ends.begin(), carried.ends.begin() + startPage);
    for (std::int32_t& end : carried.ends) end -= newStart;
    carried.first += startPage;
    fitter.MoveOrigin(newStart);

    if (job.cancelRequested()) {
      cancelled = true;
      break;
    }
  }
  if (lastRendered > 0) job.addEntry(PageMapEntry{lastRendered, carried.Length(), carried.Length()});
  return cancelled ? PdfPaginationResult::Cancelled : PdfPaginationResult::Complete;
}
