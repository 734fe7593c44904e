// CFormat_General: the document source. It knows how to open one kind of document, produce the
// text of any screen, and divide the whole document into screens in a background worker.
//
// Two threads touch a source: the window's thread (every operation) and at most one pagination
// worker. The page map is the only data both use while the worker runs; it is guarded by
// `pageMapMutex`. The worker reports only by posting messages to the window: WM_SCREEN_AVAILABLE
// when the screen the view waits for has been mapped, WM_PAGINATION_DONE when it ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "document/CacheFile.h"
#include "document/CacheOfPos.h"
#include "document/SourceErrors.h"
#include "document/TextBufor.h"
#include "document/TextExport.h"
#include "layout/LineFitting.h"
#include "layout/MyString.h"
#include "platform/types.h"

enum WorkerState : std::int32_t { kWorkerIdle = 0, kWorkerRunning = 1, kWorkerFinished = 2 };
enum WorkerRequest : std::int32_t { kRequestNone = 3, kRequestCancel = 4 };
enum PaginationStatus : std::int32_t {
  kPaginationInProgress = 0,
  kPaginationComplete = 1,
  kPaginationFailed = 2,
  kPaginationCancelled = 4,
};

// How a source took its cache file when it opened its document.
enum class CacheUse { Used, Stale, Rejected };

// What the open flow gives a new source before it opens its document.
struct SourceSetup {
  // The font a document starts in when no cache file gives it one; none: the default font.
  std::optional<LOGFONTW> startFont;
  CachePlace cache;
};

// One page-map entry; plain text uses `page` alone (the byte offset of the screen start).
struct PageMapEntry {
  std::int32_t page = 0;
  std::int32_t offset = 0;
  std::int32_t ownOffset = 0;
  bool operator==(const PageMapEntry&) const = default;
};

class CFormat_General {
 public:
  explicit CFormat_General(HWND window);
  CFormat_General(const CFormat_General&) = delete;
  CFormat_General& operator=(const CFormat_General&) = delete;
  virtual ~CFormat_General();

  // Takes the setup of the open flow; a source that opens its document afterwards follows it.
  void Configure(const SourceSetup& setup);
  // Where the cache file is written from now on (read only when the document opens).
  void SetCachePlace(const CachePlace& place) { cachePlace_ = place; }

  virtual void SetFont(const LOGFONTW& newFont);
  // Measures the window again and paginates anew, keeping the place as SetFont does: the window
  // took a new size.
  void Relayout();
  virtual int Reserved() { return 0; }
  [[nodiscard]] virtual int GetScreenText(int index, CTextBufor& out) = 0;
  virtual CTextBufor* GetScreen(int index) = 0;
  virtual int StartPagination() = 0;
  virtual int OnPaginationDone();
  [[nodiscard]] virtual int Open(const CMyString& path) = 0;
  virtual int SaveCache(int flag) = 0;
  // Saves the document's text at `path` (TextExport.h): the old file stays whole on failure.
  [[nodiscard]] virtual ExportResult ExportText(const WCHAR* path) = 0;
  virtual void SetConsumed(int count);
  // The document's running heads and feet, which "Ignore Line Breaks" passes over (LineFitting.h);
  // null when it has none. The paginations, the layout and the search all read these.
  virtual const RunningLines* RunningHeads() { return nullptr; }
  // The text encoding the reader chose for the document ("" when none: it is detected), which the
  // cache file keeps; only plain text has one.
  virtual std::string EncodingChoice() const { return {}; }
  // Paginates afresh and, once that pagination completes, goes back to the place shown now.
  virtual void RepaginateAtPlace() { StartPagination(); }

  // True when the screen on display, laid out as the view shows it (`consumed` of its
  // `textLength` characters, in `lines` lines), shows the page map was made for another screen: it
  // leaves text of the screen out, or falls short of a whole screen where more screens follow.
  // Only a map read from a cache file is judged; the view then calls RepaginateAtPlace, as for a
  // map whose fingerprint no longer matches. A map this source made always fits.
  bool MapMisfitsScreen(int consumed, int textLength, int lines);
  // The title the document gives itself (a PDF's Title), empty when it gives none.
  virtual std::u16string Title() const { return {}; }
  // How far the running pagination has come through the document, 0 to 100: where the last
  // screen it mapped begins.
  int CountedPercent();
  // The next pagination ends on the screen holding the start of the screen shown now, rather than
  // on the same screen number, while the reader stays where it starts. A PDF's pagination always
  // does so.
  virtual void ResumeAtPlaceShown() {}

  int UpdateMetrics();
  int ToggleShowPage();
  int SetIgnoreLineBreaks(int flag);
  bool IsValidPage(int index);
  // The text output callback handed to the PDF engine: `stream` is a CTextBufor.
  static void AppendTextCallback(void* stream, const char* text, int length);

  // Screen availability: not negative, below pageCount once pagination is complete, and both
  // boundaries mapped.
  bool IsScreenAvailable(int index);
  // The view waits for screen `index`: the worker posts WM_SCREEN_AVAILABLE (wParam `index`) to
  // the window as soon as it maps the screen's end. True, with nothing posted, when the screen's
  // end is mapped already (the worker mapped it after the view last looked). One notice per call;
  // a later call replaces the screen waited for. The wait outlives a restart of pagination (the
  // view still waits); a pagination that ends without the screen posts only WM_PAGINATION_DONE.
  bool NotifyWhenAvailable(int index);
  // Reads entry `index` of the page map under its lock; false when it is not mapped yet.
  bool ReadEntry(int index, PageMapEntry& entry);
  int EntryCount();

  std::int32_t openStatus = 0;
  CTextBufor screenText;
  CCacheOfPos pageMap;
  HWND window = nullptr;
  HFONT fontHandle = nullptr;
  std::atomic<std::int32_t> pageCount{0};
  std::int32_t currentPage = 0;
  std::int32_t charsPerLine = 1;
  std::int32_t linesPerScreen = 1;
  LOGFONTW font{};
  std::int32_t ignoreLineBreaks = 1;
  std::int32_t showPage = 1;
  // The screen that GetScreen returned last begins a line of the document, rather than the
  // remainder of a line wrapped on the screen before: the layout needs it to form the same lines
  // as the pagination.
  bool screenStartsLine = true;
  std::atomic<std::int32_t> workerState{kWorkerIdle};
  std::atomic<std::int32_t> workerRequest{kRequestNone};
  std::atomic<std::int32_t> paginationStatus{kPaginationInProgress};
  // Cache files are read and written unless a tool turns them off.
  bool useCacheFile = true;

 protected:
  // Asks a running worker to cancel, waits until it has ended and closes it. A worker that does
  // not end at once is never doubled: the wait goes on until it does.
  void StopWorker();
  // Starts `work` as the new worker, after StopWorker. The page map must have been emptied by the
  // caller. Returns kOutOfMemory when the thread cannot be created.
  [[nodiscard]] int StartWorker(std::function<void()> work);
  // The common end of every worker: status, state finished, then the done message.
  void EndWorker(PaginationStatus status);
  // Asked by each of the worker's threads between units of work. The threads run at normal
  // priority while the view waits for the screen shown when pagination started; once that screen
  // is mapped, each steps down to the lowest normal priority here (LowerWorkerPriority).
  bool CancelRequested() const;
  // Empties the page map for a new pagination with entries of one or three integers.
  void ResetPageMap(int layout);
  void AddEntry(const PageMapEntry& entry);
  // Appends an entry {start, 0, 0} for each of `starts`, under one taking of the map's lock.
  void AddScreenStarts(std::span<const std::int32_t> starts);
  // Loads the cache file of `documentPath` (beside it, else in the user's cache folder) for a
  // source of `kind`; `pdfPages` is a PDF document's page count. Only a regular file gets a cache
  // file. A file that fails its checks (CacheFormat.h) changes nothing: Rejected. One whose map
  // fits the document, the screen, the lines and the font as they are now is Used: options,
  // current screen, font, page map, a complete pagination, a new font handle and metrics. One whose
  // fingerprint no longer matches is Stale: its options and font are taken (font handle and
  // metrics made anew), the map is not, currentPage is 0 and `place` is the entry of its current
  // screen when that lies within the document now. `version` is the version read.
  CacheUse LoadCacheFile(const char* documentPath, DocumentKind kind, std::int32_t newestVersion, std::int32_t pdfPages,
                         std::optional<PageMapEntry>& place, std::int32_t& version);
  // Writes the cache file of `documentPath` in `version` while the document is a regular file that
  // still exists: beside it, else in the user's cache folder. Before pagination is complete it
  // writes a place file (CacheFormat.h) of the reading place instead, so closing a book early
  // keeps its place, font and options.
  int SaveCacheFile(const char* documentPath, std::int32_t version);
  // The start of the screen on display as a page-map entry, or the place a pagination that has
  // not completed yet is to go back to; none when it is not known.
  virtual std::optional<PageMapEntry> ReadingPlace();
  // What a page-map entry's `page` counts up to at the document's end (PDF pages, text bytes); 0
  // when unknown.
  virtual std::int64_t MapExtent() { return 0; }
  // Takes the encoding choice a cache file kept, before its fingerprint is compared.
  virtual void TakeEncodingChoice(const std::string& /*choice*/) {}
  // The encoding the page map is made with when it is not the device's code page, else "": the
  // fingerprint's digest covers it.
  virtual std::string EncodingOfMap() const { return {}; }
  // The font of a document that no cache file gives one: the setup's, else the default font.
  LOGFONTW StartFont() const;
  // Replaces the font handle with one made from `font`.
  void RecreateFontHandle();
  // Joins a finished worker, compacts the map and resets the worker fields; false when there
  // was no finished worker.
  bool CloseFinishedWorker();

  std::mutex pageMapMutex;
  std::thread worker;
  // The page map came from a cache file rather than a pagination of this source.
  bool mapFromCacheFile_ = false;
  // The screen on display when the current pagination started. A pagination that ends returns
  // to its resume place only while the reader is still there: one who paged on meanwhile stays.
  bool ReaderMovedDuringPagination() const { return currentPage != screenAtStart_; }
  std::int32_t screenAtStart_ = 0;
  // The screen shown when pagination started is not mapped yet, nor has the pagination ended.
  std::atomic<bool> startScreenPending_{false};
  // The screen whose availability is to be posted, or -1; guarded by pageMapMutex.
  std::int32_t awaitedScreen_ = -1;

 private:
  // The awaited screen, no longer awaited, once the map holds its end; else -1. Under the map's lock.
  std::int32_t TakeAwaitedScreenIfMapped();
  // Tells the view that `screen` (unless -1) can be shown: WM_SCREEN_AVAILABLE.
  void PostScreenAvailable(std::int32_t screen);
  // SaveCacheFile before pagination is complete.
  int SavePlaceFile(const char* documentPath, std::int32_t version, CacheFileFields& fields);
  // What the cache file says the page map was made for, as this source stands now.
  CacheFingerprint CurrentFingerprint(const DocumentFacts& document) const;

  // The document as it was when it was opened: a map that a later change of it outdated is never
  // saved as made for it.
  std::optional<DocumentFacts> openedDocument_;
  std::optional<LOGFONTW> startFont_;
  CachePlace cachePlace_;
  // The screen width and the view's client height that UpdateMetrics last measured.
  std::int32_t measuredScreenWidth_ = 0;
  std::int32_t measuredClientHeight_ = 0;
};
