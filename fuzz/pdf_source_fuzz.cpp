// Any bytes as a PDF document on the headless device's smallest screen. The source either refuses
// it with a clear status (damaged, or protected without the password) or opens it; an encrypted
// one is opened again with the password of the seeds ("fuzz"). An opened document paginates to an
// end. A document without pages has no screens; for one with pages a complete pagination has a
// page map that follows the rules of a PDF pagination within the document's pages, and every
// screen lays out within its lines and takes all its text; a document found without text shows
// its pages' notes and nothing else.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "SourceHarness.h"
#include "document/FormatPdf.h"

namespace {

std::int32_t OwnPosition(const PageMapEntry& entry) { return entry.ownOffset != 0 ? entry.ownOffset : entry.offset; }

std::unique_ptr<CFormat_PDF> Open(const std::filesystem::path& path, const char* password) {
  auto source = std::make_unique<CFormat_PDF>(path.c_str(), SourceHarness::Get().View(), CMyString(""),
                                              CMyString(password), false);
  source->useCacheFile = false;
  return source;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SourceHarness& harness = SourceHarness::Get();
  const std::filesystem::path path =
      harness.WriteDocument("book.pdf", std::string_view(reinterpret_cast<const char*>(data), size));
  std::unique_ptr<CFormat_PDF> source = Open(path, "");
  if (source->openStatus == kDocumentEncrypted) source = Open(path, "fuzz");
  const int status = source->openStatus;
  Require(status == 0 || status == kDocumentNotParsed || status == kDocumentEncrypted,
          "a PDF opens or is refused as damaged or protected");
  if (status != 0) return 0;
  Require(source->PdfPageCount() >= 0, "a page count");

  harness.Attach(source.get());
  source->extractors = 1;
  source->SetFont(FuzzFont(u"DejaVu Sans", -8, FW_NORMAL));
  Require(harness.WaitForPagination(), "pagination ends");
  const int paginated = source->paginationStatus.load();
  Require(paginated == kPaginationComplete || paginated == kPaginationFailed, "pagination completes or fails");
  if (paginated == kPaginationComplete && source->PdfPageCount() == 0) {
    // A document without pages opens and has no screens, which the viewer shows as empty.
    Require(source->pageCount.load() == 0 && source->GetScreen(0) == nullptr, "no pages, no screens");
  } else if (paginated == kPaginationComplete) {
    const std::vector<PageMapEntry> entries = SourceHarness::Entries(*source);
    const int screens = source->pageCount.load();
    Require(entries.size() == static_cast<std::size_t>(screens) + 1, "a start for every screen");
    Require(entries.front().page == 1 && entries.front().offset == 0 && entries.front().ownOffset == 0,
            "the first screen starts the first page");
    for (std::size_t i = 1; i < entries.size(); ++i) {
      const PageMapEntry& before = entries[i - 1];
      const PageMapEntry& entry = entries[i];
      Require(entry.page >= before.page && entry.page <= std::max(1, source->PdfPageCount()),
              "screens follow the pages in order, within the document");
      Require(entry.offset >= 0 && entry.ownOffset >= 0, "positions are not negative");
      Require(entry.offset > OwnPosition(before) || (entry.offset == OwnPosition(before) && i + 1 == entries.size()),
              "each screen starts after the one before it");
    }
    harness.LayOutEveryScreen(*source);
    if (source->WithoutText()) {
      // A document found without text shows its pages' notes, each once and in order, and no other
      // text.
      std::string text;
      for (int i = 0; i < screens; ++i) {
        CTextBufor out;
        Require(source->GetScreenText(i, out) == 0, "a screen of a complete pagination gives its text");
        if (out.Text() != nullptr) text.append(out.Text(), static_cast<std::size_t>(out.Length()));
      }
      std::size_t at = 0;
      for (int page = 1; page <= source->PdfPageCount(); ++page) {
        const std::string note = PdfNoTextNote(page);
        at = text.find(note, at);
        Require(at != std::string::npos, "every page of a document without text has its note, in order");
        text.erase(at, note.size());
      }
      Require(text.find_first_not_of(" \t\n\v\f\r") == std::string::npos, "nothing but the notes shows");
    }
  }
  harness.Attach(nullptr);
  return 0;
}
