// CFormat_PDF: the document source for PDF documents. It shows no PDF page: it takes the text of
// the pages from the PDF engine and lets the viewer reflow it. The source's engine document
// belongs to the window's thread; the pagination worker and its extractors open their own.
#pragma once

#include "document/FormatGeneral.h"
#include "document/PdfEngine.h"

class CFormat_PDF final : public CFormat_General {
 public:
  // `fileName` is narrow text in the ANSI code page; either password may be empty.
  CFormat_PDF(const char* fileName, HWND window, const CMyString& ownerPassword, const CMyString& userPassword,
              bool loadCache);
  ~CFormat_PDF() override;

  int GetScreenText(int index, CTextBufor& out) override;
  CTextBufor* GetScreen(int index) override;
  int StartPagination() override;
  int OnPaginationDone() override;
  int Open(const CMyString&) override { return 0; }
  int SaveCache(int flag) override;
  int ExportText(const WCHAR* path) override;

  int PdfPageCount() const { return pdfPageCount_; }

  // Threads that extract the pages' text for the paginations started from now on: 0 for one per
  // core, 1 for the worker alone (PdfPaginationJob::extractors). Tools and tests set it.
  int extractors = 0;

 private:
  int OpenDocument();
  CacheUse LoadCache();
  // The screen's text into `out` (and screenStartsLine when `out` is screenText).
  // kScreenNotAvailable when its range does not lie within the document.
  int ExtractScreenText(int index, CTextBufor& out, bool remember);
  bool IsPlausibleRange(const PageMapEntry& first, const PageMapEntry& next) const;
  // The position of an entry's screen start within its own PDF page.
  static std::int32_t OwnPosition(const PageMapEntry& entry) { return entry.ownOffset != 0 ? entry.ownOffset : entry.offset; }

  PdfEngineSettings engine_;
  PdfDocument document_;
  CMyString fileName_;
  std::int32_t pdfPageCount_ = 0;
  std::int32_t resumePage_ = 1;
  std::int32_t resumeOffset_ = 0;
  std::int32_t rememberedFirst_ = -1;
  std::int32_t rememberedLast_ = -1;
  CTextBufor rememberedText_;
  CMyString ownerPassword_;
  CMyString userPassword_;
};
