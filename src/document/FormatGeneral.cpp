#include "document/FormatGeneral.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/Scoped.h"
#include "platform/file.h"
#include "platform/font.h"
#include "platform/system.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "settings/DefaultFont.h"

namespace {

// A laid-out screen holds at most this many lines.
constexpr int kMaxScreenLines = 64;

// The body of version 200 keeps only the width, height and weight of a plain text's font; its font
// trailer keeps the rest. A file without the trailer (an older writer's) completes the default
// font with them, so a text read in the default face comes back whole, ClearType included; any
// other face fails the font digest and the text is paginated again in the font it comes back in.
LOGFONTW CachedFont(DocumentKind kind, const CacheFileFields& fields) {
  if (kind == DocumentKind::Pdf || fields.wholeFont) return fields.font;
  LOGFONTW font{};
  GetDefaultLogFont(&font);
  font.lfWidth = fields.font.lfWidth;
  font.lfHeight = fields.font.lfHeight;
  font.lfWeight = fields.font.lfWeight;
  return font;
}

}  // namespace

CFormat_General::CFormat_General(HWND view) : window(view) {}

void CFormat_General::Configure(const SourceSetup& setup) {
  startFont_ = setup.startFont;
  cachePlace_ = setup.cache;
}

LOGFONTW CFormat_General::StartFont() const {
  if (startFont_) return *startFont_;
  LOGFONTW font{};
  GetDefaultLogFont(&font);
  return font;
}

CFormat_General::~CFormat_General() {
  StopWorker();
  if (fontHandle != nullptr) DeleteObject(fontHandle);
}

void CFormat_General::SetFont(const LOGFONTW& newFont) {
  font = newFont;
  StopWorker();
  RecreateFontHandle();
  UpdateMetrics();
  StartPagination();
}

int CFormat_General::CountedPercent() {
  const std::int64_t extent = MapExtent();
  const int count = EntryCount();
  PageMapEntry last;
  if (extent <= 0 || count == 0 || !ReadEntry(count - 1, last)) return 0;
  return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{last.page} * 100 / extent, 0, 100));
}

void CFormat_General::Relayout() {
  StopWorker();
  UpdateMetrics();
  StartPagination();
}

void CFormat_General::RecreateFontHandle() {
  if (fontHandle != nullptr) DeleteObject(fontHandle);
  fontHandle = CreateFontIndirectW(&font);
}

CacheUse CFormat_General::LoadCacheFile(const char* documentPath, DocumentKind kind, std::int32_t newestVersion,
                                        std::int32_t pdfPages, std::optional<PageMapEntry>& place,
                                        std::int32_t& version) {
  place.reset();
  openedDocument_.reset();
  if (!useCacheFile || cachePlace_.mode == CacheMode::None) return CacheUse::Rejected;
  const std::optional<DocumentFacts> facts = ReadDocumentFacts(documentPath);
  if (!facts || !facts->regular) return CacheUse::Rejected;
  openedDocument_ = facts;
  const CacheDocument document{facts->size, facts->time, pdfPages};
  for (const std::u16string& path : CacheFilesToRead(documentPath, cachePlace_)) {
    CacheFileFields fields;
    CCacheOfPos map;
    std::int32_t loaded = 0;
    if (ReadCacheFile(path.c_str(), kind, newestVersion, fields, map, loaded) != 0) continue;
    const bool placeOnly = IsPlaceVersion(loaded);
    if (!placeOnly && CheckMapFitsDocument(kind, fields, map, document) != 0) continue;
    // Lines per screen follow from the file's font and options, measured here and now.
    showPage = fields.showPage;
    ignoreLineBreaks = fields.ignoreLineBreaks;
    font = CachedFont(kind, fields);
    RecreateFontHandle();
    UpdateMetrics();
    TakeEncodingChoice(fields.encoding);
    if (placeOnly || (!fields.fingerprint.IsNone() && fields.fingerprint != CurrentFingerprint(*facts))) {
      // A place file, or a map made for another document, screen or font: the reading place is
      // all it gives.
      const std::int32_t* at = map.storage + static_cast<std::ptrdiff_t>(fields.currentPage) * map.EntryWidth();
      const PageMapEntry entry =
          kind == DocumentKind::Pdf ? PageMapEntry{at[0], at[1], at[2]} : PageMapEntry{at[0], 0, 0};
      const bool inside = kind == DocumentKind::Pdf ? entry.page <= pdfPages : entry.page <= facts->size;
      if (inside) place = entry;
      currentPage = 0;
      return CacheUse::Stale;
    }
    {
      std::lock_guard lock(pageMapMutex);
      pageMap.Swap(map);
    }
    currentPage = fields.currentPage;
    pageCount = EntryCount() - 1;
    paginationStatus = kPaginationComplete;
    version = loaded;
    mapFromCacheFile_ = true;
    return CacheUse::Used;
  }
  return CacheUse::Rejected;
}

int CFormat_General::SaveCacheFile(const char* documentPath, std::int32_t version) {
  if (!useCacheFile || cachePlace_.mode == CacheMode::None || documentPath == nullptr || *documentPath == '\0') {
    return 0;
  }
  // A device or a pipe gets no cache file, nor does a document deleted meanwhile: none is left
  // without its document.
  const std::optional<DocumentFacts> facts = ReadDocumentFacts(documentPath);
  if (!facts || !facts->regular) return 0;
  CacheFileFields fields{
      showPage,        ignoreLineBreaks, currentPage, font, CurrentFingerprint(openedDocument_.value_or(*facts)),
      EncodingChoice()};
  if (paginationStatus.load() != kPaginationComplete) return SavePlaceFile(documentPath, version, fields);
  std::lock_guard lock(pageMapMutex);
  return WriteCacheFileOf(documentPath, cachePlace_, version, fields, pageMap);
}

int CFormat_General::SavePlaceFile(const char* documentPath, std::int32_t version, CacheFileFields& fields) {
  const std::optional<PageMapEntry> place = ReadingPlace();
  if (!place) return 0;
  CCacheOfPos map;
  map.layout = pageMap.layout;
  const std::int32_t entry[3] = {place->page, place->offset, place->ownOffset};
  if (map.AddEntry(entry) != 0 || map.count == 0) return kOutOfMemory;
  fields.currentPage = 0;
  return WriteCacheFileOf(documentPath, cachePlace_, PlaceVersionOf(version), fields, map);
}

std::optional<PageMapEntry> CFormat_General::ReadingPlace() {
  PageMapEntry shown;
  if (ReadEntry(currentPage, shown)) return shown;
  return std::nullopt;
}

CacheFingerprint CFormat_General::CurrentFingerprint(const DocumentFacts& document) const {
  return CacheFingerprint{kFingerprintFormat,
                          measuredScreenWidth_,
                          measuredClientHeight_,
                          linesPerScreen,
                          document.size,
                          document.time,
                          FontDigest(font, EncodingOfMap())};
}

int CFormat_General::UpdateMetrics() {
  RECT client{};
  GetClientRect(window, &client);
  TEXTMETRICW metrics{};
  {
    const ScopedDc dc(window);
    const ScopedSelection selection(dc.Get(), fontHandle);
    GetTextMetricsW(dc.Get(), &metrics);
  }

  const int height = client.bottom - client.top;
  const int width = client.right - client.left;
  // Kept for the cache file's fingerprint: the window may be gone by the time the file is written.
  measuredClientHeight_ = height;
  measuredScreenWidth_ = GetSystemMetrics(SM_CXSCREEN);
  int lines = metrics.tmHeight > 0 ? height / metrics.tmHeight : 0;
  if (showPage) --lines;
  linesPerScreen = std::clamp(lines, 1, kMaxScreenLines);
  charsPerLine = std::max(1, metrics.tmMaxCharWidth > 0 ? width / metrics.tmMaxCharWidth : 1);
  return 0;
}

int CFormat_General::ToggleShowPage() {
  showPage = showPage ? 0 : 1;
  UpdateMetrics();
  StartPagination();
  return 0;
}

int CFormat_General::SetIgnoreLineBreaks(int flag) {
  if (flag == ignoreLineBreaks) return 0;
  ignoreLineBreaks = flag;
  StartPagination();
  return 1;
}

bool CFormat_General::IsValidPage(int index) {
  if (index < 0) return false;
  std::lock_guard lock(pageMapMutex);
  return pageMap.EntryCount() > index + 1;
}

bool CFormat_General::IsScreenAvailable(int index) {
  if (index < 0) return false;
  if (paginationStatus.load() == kPaginationComplete && index >= pageCount.load()) return false;
  std::lock_guard lock(pageMapMutex);
  return pageMap.EntryCount() > index + 1;
}

bool CFormat_General::ReadEntry(int index, PageMapEntry& entry) {
  std::lock_guard lock(pageMapMutex);
  if (index < 0 || index >= pageMap.EntryCount()) return false;
  const int width = pageMap.EntryWidth();
  const std::int32_t* at = pageMap.storage + static_cast<std::ptrdiff_t>(index) * width;
  entry.page = at[0];
  entry.offset = width == 3 ? at[1] : 0;
  entry.ownOffset = width == 3 ? at[2] : 0;
  return true;
}

int CFormat_General::EntryCount() {
  std::lock_guard lock(pageMapMutex);
  return pageMap.EntryCount();
}

void CFormat_General::AppendTextCallback(void* stream, const char* text, int length) {
  static_cast<CTextBufor*>(stream)->Append(text, length);
}

void CFormat_General::SetConsumed(int) {}

int CFormat_General::OnPaginationDone() { return CloseFinishedWorker() ? 0 : kPrerequisiteMissing; }

bool CFormat_General::CloseFinishedWorker() {
  // A done message that arrives after the stop loop has already closed its worker must not touch
  // the worker that runs now.
  if (!worker.joinable() || workerState.load() != kWorkerFinished) return false;
  worker.join();
  workerState = kWorkerIdle;
  workerRequest = kRequestNone;
  std::lock_guard lock(pageMapMutex);
  pageMap.Compact();
  return true;
}

void CFormat_General::StopWorker() {
  if (!worker.joinable()) return;
  workerRequest = kRequestCancel;
  // Workers look at the request between units of work, so the wait normally ends when the
  // current unit is done.
  while (workerState.load() != kWorkerFinished) Sleep(5);
  // Only the common closing: a format's completion work (such as moving to the resume position)
  // belongs to a pagination that ran to its end, not to one that was stopped.
  CloseFinishedWorker();
}

void CFormat_General::ResetPageMap(int layout) {
  std::lock_guard lock(pageMapMutex);
  pageMap.count = 0;
  pageMap.layout = layout;
  mapFromCacheFile_ = false;
}

bool CFormat_General::MapMisfitsScreen(int consumed, int textLength, int lines) {
  PageMapEntry next;
  // A screen read ahead of the map has no mapped end to judge.
  if (!mapFromCacheFile_ || !ReadEntry(currentPage + 1, next)) return false;
  if (consumed < textLength) return true;
  const bool lastScreen = currentPage + 2 >= EntryCount();
  return !lastScreen && lines < linesPerScreen;
}

void CFormat_General::AddEntry(const PageMapEntry& entry) {
  const std::int32_t values[3] = {entry.page, entry.offset, entry.ownOffset};
  std::int32_t available = -1;
  {
    std::lock_guard lock(pageMapMutex);
    pageMap.AddEntry(values);
    available = TakeAwaitedScreenIfMapped();
  }
  PostScreenAvailable(available);
}

std::int32_t CFormat_General::TakeAwaitedScreenIfMapped() {
  if (pageMap.EntryCount() > screenAtStart_ + 1) startScreenPending_ = false;
  if (awaitedScreen_ < 0 || pageMap.EntryCount() <= awaitedScreen_ + 1) return -1;
  return std::exchange(awaitedScreen_, -1);
}

void CFormat_General::PostScreenAvailable(std::int32_t screen) {
  // Posted outside the map's lock: the view's thread reads the map as soon as the message arrives.
  if (screen >= 0) PostMessageW(window, WM_SCREEN_AVAILABLE, static_cast<WPARAM>(screen), 0);
}

bool CFormat_General::NotifyWhenAvailable(int index) {
  if (index < 0) return false;
  // Under the lock the worker cannot map the screen between the look and the wait.
  std::lock_guard lock(pageMapMutex);
  const bool mapped = pageMap.EntryCount() > index + 1;
  awaitedScreen_ = mapped ? -1 : index;
  return mapped;
}

void CFormat_General::AddScreenStarts(std::span<const std::int32_t> starts) {
  std::int32_t available = -1;
  {
    std::lock_guard lock(pageMapMutex);
    for (std::int32_t start : starts) {
      const std::int32_t values[3] = {start, 0, 0};
      pageMap.AddEntry(values);
    }
    available = TakeAwaitedScreenIfMapped();
  }
  PostScreenAvailable(available);
}

int CFormat_General::StartWorker(std::function<void()> work) {
  screenAtStart_ = currentPage;
  startScreenPending_ = true;
  workerRequest = kRequestNone;
  workerState = kWorkerIdle;
  try {
    worker = StartWorkerThread(std::move(work));
  } catch (const std::system_error&) {
    return kOutOfMemory;
  }
  return 0;
}

bool CFormat_General::CancelRequested() const {
  if (!startScreenPending_.load()) LowerWorkerPriority();
  return workerRequest.load() == kRequestCancel;
}

void CFormat_General::EndWorker(PaginationStatus status) {
  startScreenPending_ = false;
  paginationStatus = status;
  workerState = kWorkerFinished;
  PostMessageW(window, WM_PAGINATION_DONE, 0, 0);
}
