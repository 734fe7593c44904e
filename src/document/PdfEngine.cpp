#include "document/PdfEngine.h"

#include <GfxState.h>
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <TextOutputDev.h>
#include <UTF.h>
#include <goo/gmem.h>

#include <fcntl.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "platform/FileDescriptor.h"
#include "platform/codepage.h"

namespace {

int settingsHolders = 0;

// How far into the file the header may lie, as the engine looks for it.
constexpr std::size_t kPdfHeaderWindow = 1024;

}  // namespace

PdfEngineSettings::PdfEngineSettings() {
  if (settingsHolders++ > 0) return;
  globalParams = std::make_unique<GlobalParams>();
  // Engine warnings about damaged documents would only clutter standard error; a document that
  // cannot be read is reported by the viewer itself.
  globalParams->setErrQuiet(true);
  // UTF-8 whatever the device's code page: the engine's Latin1 loses the characters of
  // Windows-1252 beyond Latin-1 (the euro sign, curly quotes, dashes), which the text sink
  // converts itself.
  globalParams->setTextEncoding("UTF-8");
  // The first graphics state makes the engine's shared colour profile, unguarded; made here, on
  // the user-interface thread before any worker renders, two threads never race to make it.
  const PDFRectangle page(0, 0, 1, 1);
  GfxState warmUp(72, 72, &page, 0, false);
}

PdfEngineSettings::~PdfEngineSettings() {
  if (--settingsHolders == 0) globalParams.reset();
}

bool PdfEngineSettings::HasTextEncoding() const {
  // An unknown encoding name is accepted silently; the map is then missing.
  return globalParams && globalParams->getTextEncoding() != nullptr;
}

void PdfDocumentDeleter::operator()(PDFDoc* document) const { delete document; }

bool HasPdfHeader(const std::string& path) {
  const UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) return false;
  char start[kPdfHeaderWindow];
  std::size_t size = 0;
  while (size < sizeof start) {
    const ssize_t got = read(file.Get(), start + size, sizeof start - size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    size += static_cast<std::size_t>(got);
  }
  return std::string_view(start, size).find("%PDF-") != std::string_view::npos;
}

PdfOpenResult OpenPdfDocument(const std::string& path, const std::string& ownerPassword,
                              const std::string& userPassword, PdfDocument& document, bool rebuildXref,
                              const std::function<void()>& xrefRebuilt) {
  std::optional<GooString> owner;
  std::optional<GooString> user;
  if (!ownerPassword.empty()) owner.emplace(ownerPassword);
  if (!userPassword.empty()) user.emplace(userPassword);
  // Without a header the engine would rebuild the document from a scan of the whole file, which
  // for a large file that is no PDF takes minutes.
  document.reset();
  if (!HasPdfHeader(path)) return PdfOpenResult::NotParsed;
  document.reset(new PDFDoc(std::make_unique<GooString>(path), owner, user, nullptr, xrefRebuilt));
  if (!document->isOk()) {
    return document->getErrorCode() == errEncrypted ? PdfOpenResult::Encrypted : PdfOpenResult::NotParsed;
  }
  // Every document reads its page count first, so the count read before a rebuild stays that
  // document's count: one rebuilt at once reads it the same way.
  document->getNumPages();
  if (rebuildXref) RebuildPdfXref(*document);
  return PdfOpenResult::Ok;
}

void RebuildPdfXref(PDFDoc& document) {
  XRef* xref = document.getXRef();
  // Reading an object the table does not hold is what makes the engine rebuild it.
  if (!xref->isXRefStream()) xref->fetch(xref->getNumObjects(), 0);
}

int PdfPageCount(PDFDoc& document) { return document.getNumPages(); }

std::u16string PdfTitle(PDFDoc& document) {
  const std::unique_ptr<GooString> title = document.getDocInfoTitle();
  if (!title) return {};
  Unicode* characters = nullptr;
  const int count = TextStringToUCS4(title->toStr(), &characters);
  std::u16string text;
  for (int k = 0; k < count; ++k) {
    const Unicode c = characters[k];
    if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      text += u' ';
    } else if (c >= 0x10000) {
      text += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      text += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      text += static_cast<char16_t>(c);
    }
  }
  gfree(characters);
  const auto first = text.find_first_not_of(u' ');
  if (first == std::u16string::npos) return {};
  return text.substr(first, text.find_last_not_of(u' ') - first + 1);
}

namespace {

// Hands the engine's UTF-8 text on in the device's code page.
struct ConvertingSink {
  PdfTextSink sink;
  void* stream;
};

void ConvertText(void* stream, const char* text, int length) {
  auto* target = static_cast<ConvertingSink*>(stream);
  const std::string converted = Utf8ToAnsi(std::string_view(text, static_cast<std::size_t>(length)));
  target->sink(target->stream, converted.data(), static_cast<int>(converted.size()));
}

}  // namespace

bool ExtractPdfText(PDFDoc& document, int first, int last, PdfTextSink sink, void* stream) {
  ConvertingSink converting{sink, stream};
  const bool convert = GetACP() == CP_1252;
  TextOutputDev output(convert ? &ConvertText : sink, convert ? static_cast<void*>(&converting) : stream, false, 0,
                       false);
  if (!output.isOk()) return false;
  if (first <= last) document.displayPages(&output, first, last, 72, 72, 0, true, false, false);
  return true;
}

void AppendToString(void* stream, const char* text, int length) {
  if (length > 0) static_cast<std::string*>(stream)->append(text, static_cast<std::size_t>(length));
}

namespace {

// Hands a page's text on as the engine gives it, holding back only the white space that comes
// before its first character of text: a page that turns out to have none gets its note first.
struct PageSink {
  PdfTextSink sink;
  void* stream;
  std::string heldBack;
  bool hasText = false;
};

void PassOn(void* state, const char* text, int length) {
  if (length <= 0) return;
  auto& page = *static_cast<PageSink*>(state);
  if (!page.hasText) {
    const std::string_view piece(text, static_cast<std::size_t>(length));
    if (piece.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos) {
      page.heldBack += piece;
      return;
    }
    page.hasText = true;
    if (!page.heldBack.empty()) page.sink(page.stream, page.heldBack.data(), static_cast<int>(page.heldBack.size()));
  }
  page.sink(page.stream, text, length);
}

}  // namespace

std::string PdfNoTextNote(int page) { return "[Page " + std::to_string(page) + " has no text]\n\n"; }

PdfPageText ExtractPdfPage(PDFDoc& document, int page, PdfTextSink sink, void* stream) {
  PageSink pageSink{sink, stream, {}, false};
  if (!ExtractPdfText(document, page, page, &PassOn, &pageSink)) return PdfPageText::Failed;
  if (pageSink.hasText) return PdfPageText::WithText;
  // The engine gives a page without text as its page end alone ("\f"); the note goes before it,
  // as a page with text ends.
  const std::string note = PdfNoTextNote(page);
  sink(stream, note.data(), static_cast<int>(note.size()));
  if (!pageSink.heldBack.empty()) sink(stream, pageSink.heldBack.data(), static_cast<int>(pageSink.heldBack.size()));
  return PdfPageText::WithoutText;
}
