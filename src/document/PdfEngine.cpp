#include "document/PdfEngine.h"

#include <GfxState.h>
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <TextOutputDev.h>

#include <optional>

#include "platform/codepage.h"

namespace {

int settingsHolders = 0;

}  // namespace

PdfEngineSettings::PdfEngineSettings() {
  if (settingsHolders++ > 0) return;
  globalParams = std::make_unique<GlobalParams>();
  // Engine warnings about damaged documents would only clutter standard error; a document that
  // cannot be read is reported by the viewer itself.
  globalParams->setErrQuiet(true);
  globalParams->setTextEncoding(GetACP() == CP_1252 ? "Latin1" : "UTF-8");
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

PdfOpenResult OpenPdfDocument(const std::string& path, const std::string& ownerPassword,
                              const std::string& userPassword, PdfDocument& document) {
  std::optional<GooString> owner;
  std::optional<GooString> user;
  if (!ownerPassword.empty()) owner.emplace(ownerPassword);
  if (!userPassword.empty()) user.emplace(userPassword);
  document.reset(new PDFDoc(std::make_unique<GooString>(path), owner, user));
  if (document->isOk()) return PdfOpenResult::Ok;
  return document->getErrorCode() == errEncrypted ? PdfOpenResult::Encrypted : PdfOpenResult::NotParsed;
}

int PdfPageCount(PDFDoc& document) { return document.getNumPages(); }

bool ExtractPdfText(PDFDoc& document, int first, int last, PdfTextSink sink, void* stream) {
  TextOutputDev output(sink, stream, false, 0, false);
  if (!output.isOk()) return false;
  if (first <= last) document.displayPages(&output, first, last, 72, 72, 0, true, false, false);
  return true;
}
