// The pagination of a PDF document: extracts the text of its pages in batches (one page, then
// two, then three at a time), fits it into lines with the layout's rule and turns the screen
// starts into page-map entries (PDF page, offset, own offset).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/FormatGeneral.h"

struct PdfPaginationJob {
  std::string path;
  std::string ownerPassword;
  std::string userPassword;
  HWND window;
  HFONT font;
  int linesPerScreen;
  bool ignoreLineBreaks;
  std::function<bool()> cancelRequested;
  std::function<void(const PageMapEntry&)> addEntry;
};

enum class PdfPaginationResult { Complete, Cancelled, Failed };

PdfPaginationResult PaginatePdf(const PdfPaginationJob& job);

// Turns screen starts into entries. The pages of the list are first, first + 1, ...; pageEnds[k]
// is the end of list page k counted from the start of the list's first page. Returns the index
// of the list page of the last start (0 when there is none), which begins the next list.
int TurnStartsIntoEntries(int first, const std::vector<std::int32_t>& pageEnds,
                          const std::vector<std::int32_t>& starts,
                          const std::function<void(const PageMapEntry&)>& addEntry);
