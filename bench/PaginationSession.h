// One document paginated on a headless device, as the viewer's reading view does it: a view window
// with the size of the visible desktop hands WM_PAGINATION_DONE to the source, the source is
// chosen by the file's extension, opened at the default font without cache files, and the time to
// the first screen and to the end of pagination is taken.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "ScratchFolder.h"
#include "document/FormatGeneral.h"
#include "platform/device.h"

struct PaginationOutcome {
  bool ok = false;
  std::string error;  // the source's message when not ok
  int screens = 0;
  double firstScreenMs = 0;  // until GetScreen(0) gives the first screen, as the view shows it
  double firstMappedMs = 0;  // until the page map holds both ends of screen 0
  double totalMs = 0;        // until the pagination has ended and its done message was handled
};

// ".pdf" in any case makes a PDF source; anything else is plain text.
bool IsPdfPath(const std::filesystem::path& path);

class PaginationSession {
 public:
  PaginationSession(const DeviceProfile& profile, CodePage codePage);
  ~PaginationSession();
  PaginationSession(const PaginationSession&) = delete;
  PaginationSession& operator=(const PaginationSession&) = delete;

  // Opens `path` (narrow, as the file system names it) and waits for its pagination. With
  // `ignoreLineBreaks` the option is set after opening, as the menu command does. With
  // `pdfExtractors` a PDF document is paginated again at once with that many extractor threads
  // (CFormat_PDF::extractors; 0 is one per core, the default).
  PaginationOutcome Paginate(const std::filesystem::path& path, std::optional<bool> ignoreLineBreaks,
                             std::optional<int> pdfExtractors = std::nullopt);

  // The open source, or null before Paginate and after a failed open.
  CFormat_General* Source() { return source_.get(); }
  HWND View() const { return view_; }
  // A folder of this session for files that it writes.
  const std::filesystem::path& Scratch() const { return scratch_.Path(); }

 private:
  static LRESULT ViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // Constructs and opens the source; the error message when it could not be opened.
  std::optional<std::string> OpenSource(const std::filesystem::path& path);
  bool PaginationEnded() const;

  ScratchFolder scratch_;
  Device device_;
  HWND view_ = nullptr;
  std::unique_ptr<CFormat_General> source_;
  static inline CFormat_General* attached_ = nullptr;
};
