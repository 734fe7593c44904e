/*
 * Runs one document's pagination on a headless device and times it. The constructor builds the
 * device with config files in the session's scratch folder and creates a view window. That
 * window's procedure hands WM_PAGINATION_DONE to whichever source the static attached_ points at.
 * Paginate drops any earlier source and clears the recorded message boxes, then opens a PDF or
 * text source by extension. It pumps the headless loop until screen 0 is both mapped and returned
 * by GetScreen, then waits for the worker to go idle with a final status. Open and pagination
 * errors are built from the PDF open status or from the message boxes the source showed.
 */
#include "PaginationSession.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "document/FormatPdf.h"
#include "document/FormatTxt.h"
#include "document/SourceErrors.h"
#include "platform/codepage.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/window.h"

namespace {

// Generous: a debug build paginates a large document in well under this.
constexpr std::chrono::minutes kPaginationTimeout{10};
// How long one wait for a post lasts while the first screen is polled for.
constexpr std::chrono::milliseconds kPollInterval{1};

using Clock = std::chrono::steady_clock;

// Fractional milliseconds, so a first screen reached in under a millisecond is not rounded down to
// zero.
double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Options for a Device on the headless backend, with its configuration kept under `config`, the
// session's scratch folder.
DeviceOptions HeadlessOptions(const DeviceProfile& profile, CodePage codePage, const std::filesystem::path& config) {
  DeviceOptions options;
  options.profile = &profile;
  options.codePage = codePage;
  options.configDir = config;
  options.backend = std::make_unique<HeadlessBackend>();
  return options;
}

// Two passes: the first call, with no buffer, returns the UTF-8 byte count, and the second fills a
// string of that size. Empty input returns at once, and a failed count gives an empty string.
std::string ToUtf8(std::u16string_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(std::max(bytes, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), bytes, nullptr, nullptr);
  return out;
}

// The message boxes the source showed, one after another, their lines joined with ": ".
std::string RecordedMessages() {
  std::string all;
  for (const RecordedMessageBox& box : headless::Backend().MessageBoxes()) {
    std::string text = ToUtf8(box.text);
    // Each CRLF between a box's lines becomes ": ", so "Cannot open\r\nbook.txt" reads "Cannot
    // open: book.txt". Later boxes are joined with "; ".
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, ": ");
    if (!all.empty()) all += "; ";
    all += text;
  }
  return all;
}

// Codes not listed fall to "unknown open status"; the caller appends the raw number in every case.
std::string PdfOpenStatusMeaning(int status) {
  switch (status) {
    case kNoFileName:
      return "no file name given";
    case kDocumentNotParsed:
      return "unable to open or parse the document";
    case kDocumentEncrypted:
      return "the document is encrypted and needs a password";
    case kOutOfMemory:
      return "out of memory";
    case kPrerequisiteMissing:
      return "the PDF engine has no text encoding for the code page";
    default:
      return "unknown open status";
  }
}

}  // namespace

// "Book.PDF" lowercases to ".pdf" and counts as PDF, while "book.pdf.txt" has the extension ".txt"
// and is text. Each char goes through unsigned char so that bytes above 127 are valid input to
// tolower.
bool IsPdfPath(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".pdf";
}

// device_ is built from scratch_.Path() in the initializer list, which needs scratch_ declared
// before device_ so that the folder exists first. If the window cannot be created, view_ stays
// null and every Paginate returns an error without opening anything.
PaginationSession::PaginationSession(const DeviceProfile& profile, CodePage codePage)
    : device_(HeadlessOptions(profile, codePage, scratch_.Path())) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &ViewProc;
  wc.lpszClassName = u"PAGINATIONVIEW";
  RegisterClassW(&wc);
  view_ = CreateWindowExW(0, u"PAGINATIONVIEW", u"View", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                          nullptr, nullptr, nullptr, nullptr);
}

// attached_ is cleared before the source goes, so a done message handled later is not forwarded to
// a destroyed source. The source is destroyed before the window it posts to.
PaginationSession::~PaginationSession() {
  attached_ = nullptr;
  source_.reset();
  if (view_ != nullptr) DestroyWindow(view_);
}

// attached_ is static, so all sessions share one target; a done message reaching any view goes to
// the source attached last.
LRESULT PaginationSession::ViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAGINATION_DONE && attached_ != nullptr) {
    attached_->OnPaginationDone();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The PDF source opens in its constructor and reports through openStatus. The text source is built
// first and then opened with Open, whose only failure detail is the message boxes it recorded. On
// any failure source_ is left null.
std::optional<std::string> PaginationSession::OpenSource(const std::filesystem::path& path) {
  const std::string narrow = path.string();
  if (IsPdfPath(path)) {
    auto pdf = std::make_unique<CFormat_PDF>(narrow.c_str(), view_, CMyString(), CMyString(), false);
    pdf->useCacheFile = false;
    const int status = pdf->openStatus;
    source_ = std::move(pdf);
    if (status != 0) {
      source_.reset();
      return PdfOpenStatusMeaning(status) + " (openStatus " + std::to_string(status) + ")";
    }
    return std::nullopt;
  }
  auto text = std::make_unique<CFormat_TXT>(view_);
  text->useCacheFile = false;
  source_ = std::move(text);
  if (source_->Open(CMyString(narrow.c_str())) != 0) {
    source_.reset();
    const std::string shown = RecordedMessages();
    return shown.empty() ? std::string("the file could not be opened") : shown;
  }
  return std::nullopt;
}

// Needs a non-null source_. It is true only when both hold, so an idle worker whose status still
// reads in progress does not count as ended.
bool PaginationSession::PaginationEnded() const {
  return source_->workerState.load() == kWorkerIdle && source_->paginationStatus.load() != kPaginationInProgress;
}

PaginationOutcome PaginationSession::Paginate(const std::filesystem::path& path, std::optional<bool> ignoreLineBreaks,
                                              std::optional<int> pdfExtractors) {
  PaginationOutcome outcome;
  if (view_ == nullptr) {
    outcome.error = "the view window could not be created";
    return outcome;
  }
  // attached_ is cleared before the old source is destroyed, for the same reason as in the
  // destructor. Clearing the boxes makes RecordedMessages report only this document's.
  attached_ = nullptr;
  source_.reset();
  headless::Backend().MessageBoxes().clear();

  // Taken before opening, so every time reported includes the open.
  const Clock::time_point start = Clock::now();
  if (std::optional<std::string> error = OpenSource(path)) {
    outcome.error = *error;
    return outcome;
  }
  attached_ = source_.get();
  // For a PDF with an extractor count, pagination is started again at once with that many threads;
  // for text the count is ignored.
  if (auto* pdf = dynamic_cast<CFormat_PDF*>(source_.get()); pdf != nullptr && pdfExtractors) {
    pdf->extractors = *pdfExtractors;
    pdf->StartPagination();
  }
  if (ignoreLineBreaks) source_->SetIgnoreLineBreaks(*ignoreLineBreaks ? 1 : 0);

  // The deadline is counted from start, so the open also uses up the ten minutes.
  const Clock::time_point deadline = start + kPaginationTimeout;
  bool shown = false;
  bool mapped = false;
  // The map grows without a post, so the first screen is looked for between short waits.
  for (;;) {
    headless::PumpUntilIdle();
    const bool ended = PaginationEnded();
    // Mapped and shown are recorded separately and each only once. If pagination ends before
    // screen 0 appears, its time stays 0.
    if (!mapped && source_->IsScreenAvailable(0)) {
      mapped = true;
      outcome.firstMappedMs = MillisecondsSince(start);
    }
    if (!shown && source_->GetScreen(0) != nullptr) {
      shown = true;
      outcome.firstScreenMs = MillisecondsSince(start);
    }
    // The loop stops once both times are taken, once pagination has ended, or at the deadline.
    if ((shown && mapped) || ended || Clock::now() >= deadline) break;
    // Returns on a post or after kPollInterval, so the screen checks repeat about every
    // millisecond plus the pumping.
    headless::Backend().WaitForInput(kPollInterval);
  }
  // The second wait gets only what is left before the same deadline, so both phases share the ten
  // minutes.
  const bool ended =
      headless::PumpUntil([this] { return PaginationEnded(); },
                          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
  outcome.totalMs = MillisecondsSince(start);
  // Read whatever the result, so a failed or timed-out outcome still reports the screens counted
  // so far.
  outcome.screens = source_->pageCount.load();
  if (!ended) {
    outcome.error = "pagination did not end within " + std::to_string(kPaginationTimeout.count()) + " minutes";
  } else if (source_->paginationStatus.load() != kPaginationComplete) {
    const std::string shownMessages = RecordedMessages();
    outcome.error = "pagination failed" + (shownMessages.empty() ? std::string() : ": " + shownMessages);
  } else {
    outcome.ok = true;
  }
  return outcome;
}
