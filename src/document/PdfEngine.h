// The PDF engine as the PDF source uses it: the process-wide engine settings, opening a document
// with passwords, and the text of a range of pages. Engine types stay behind this header.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/types.h"

class PDFDoc;

// Holds the engine's process-wide settings while any PDF source lives: the first holder creates
// them with the text encoding "UTF-8", the last one deletes them. User-interface thread only.
class PdfEngineSettings {
 public:
  PdfEngineSettings();
  ~PdfEngineSettings();
  PdfEngineSettings(const PdfEngineSettings&) = delete;
  PdfEngineSettings& operator=(const PdfEngineSettings&) = delete;
  // False when the engine has no text encoding for the code page.
  bool HasTextEncoding() const;
};

struct PdfDocumentDeleter {
  void operator()(PDFDoc* document) const;
};
using PdfDocument = std::unique_ptr<PDFDoc, PdfDocumentDeleter>;

enum class PdfOpenResult { Ok, Encrypted, NotParsed };

// Whether "%PDF-" lies within the first kilobyte of the file at `path`.
bool HasPdfHeader(const std::string& path);

// Opens `path` (narrow, as the file system names it) with the owner and user passwords; an empty
// password is not passed. A file without a PDF header (HasPdfHeader) is not parsed and leaves
// `document` empty; otherwise `document` is filled even when it is not usable.
//
// The engine reads a damaged document's objects through its cross-reference table until it misses
// one, then rebuilds the table from the file, once: pages read before and after may then give
// other text, and two documents of the same file read in another order differ. `xrefRebuilt` is
// called (on the reading thread) when this document rebuilds its table; with `rebuildXref` it is
// rebuilt at once, so that it reads as every document of that file does once rebuilt.
PdfOpenResult OpenPdfDocument(const std::string& path, const std::string& ownerPassword,
                              const std::string& userPassword, PdfDocument& document, bool rebuildXref = false,
                              const std::function<void()>& xrefRebuilt = {});
// Rebuilds the cross-reference table of an open document now, unless it was rebuilt already or is
// a cross-reference stream (which the engine never rebuilds once open).
void RebuildPdfXref(PDFDoc& document);
int PdfPageCount(PDFDoc& document);
// The Title of the document's information dictionary, its control characters as spaces and
// trimmed; empty when it has none.
std::u16string PdfTitle(PDFDoc& document);

using PdfTextSink = void (*)(void* stream, const char* text, int length);

// The sink that appends every piece to the std::string `stream`.
void AppendToString(void* stream, const char* text, int length);

// Renders pages first..last at 72 dots per inch, rotation 0, into a text output that hands every
// piece of text to `sink`, in the device's code page. False when the text output cannot be made.
bool ExtractPdfText(PDFDoc& document, int first, int last, PdfTextSink sink, void* stream);

enum class PdfPageText { Failed, WithText, WithoutText };

// Hands the text of page `page` as the viewer reads it to `sink`, as ExtractPdfText does: the
// engine's text, or, for a page whose text is empty or only white space (a scanned page, an image),
// the note "[Page N has no text]" as a paragraph of its own before it, so the reader sees the page
// is there. Failed, and nothing handed on, when the text output cannot be made.
PdfPageText ExtractPdfPage(PDFDoc& document, int page, PdfTextSink sink, void* stream);

// The note that stands for page `page` when it has no text, with its line end and blank line.
std::string PdfNoTextNote(int page);
