#include "document/FormatGeneral.h"

#include <algorithm>
#include <memory>
#include <system_error>

#include "platform/font.h"
#include "platform/thread.h"
#include "platform/window.h"

namespace {

// A laid-out screen holds at most this many lines.
constexpr int kMaxScreenLines = 64;

}  // namespace

CFormat_General::CFormat_General(HWND view) : window(view) {}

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

void CFormat_General::RecreateFontHandle() {
  if (fontHandle != nullptr) DeleteObject(fontHandle);
  fontHandle = CreateFontIndirectW(&font);
}

int CFormat_General::LoadCacheFile(const char* documentPath, DocumentKind kind, std::int32_t newestVersion,
                                   std::int32_t& version) {
  if (!useCacheFile) return kFileNotOpened;
  std::unique_ptr<WCHAR[]> cachePath(MakeCachePath(documentPath));
  if (!cachePath) return kOutOfMemory;
  CacheFileFields fields;
  int result;
  {
    std::lock_guard lock(pageMapMutex);
    const std::int32_t layout = pageMap.layout;
    result = ReadCacheFile(cachePath.get(), kind, newestVersion, fields, pageMap, version);
    if (result != 0) {
      pageMap.count = 0;
      pageMap.layout = layout;
    }
  }
  if (result != 0) return result;
  showPage = fields.showPage;
  ignoreLineBreaks = fields.ignoreLineBreaks;
  currentPage = fields.currentPage;
  font = fields.font;
  pageCount = std::max(0, EntryCount() - 1);
  paginationStatus = kPaginationComplete;
  RecreateFontHandle();
  UpdateMetrics();
  return 0;
}

int CFormat_General::SaveCacheFile(const char* documentPath, std::int32_t version) {
  if (!useCacheFile || documentPath == nullptr || *documentPath == '\0' ||
      paginationStatus.load() != kPaginationComplete) {
    return 0;
  }
  std::unique_ptr<WCHAR[]> cachePath(MakeCachePath(documentPath));
  if (!cachePath) return kFileNotOpened;
  const CacheFileFields fields{showPage, ignoreLineBreaks, currentPage, font};
  std::lock_guard lock(pageMapMutex);
  return WriteCacheFile(cachePath.get(), version, fields, pageMap);
}

int CFormat_General::UpdateMetrics() {
  RECT client{};
  GetClientRect(window, &client);
  TEXTMETRICW metrics{};
  HDC dc = GetDC(window);
  HGDIOBJ previous = SelectObject(dc, fontHandle);
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, previous);
  ReleaseDC(window, dc);

  const int height = client.bottom - client.top;
  const int width = client.right - client.left;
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

int CFormat_General::OnPaginationDone() { return CloseFinishedWorker() ? 0 : kNoWorker; }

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
}

void CFormat_General::AddEntry(const PageMapEntry& entry) {
  const std::int32_t values[3] = {entry.page, entry.offset, entry.ownOffset};
  std::lock_guard lock(pageMapMutex);
  pageMap.AddEntry(values);
}

int CFormat_General::StartWorker(std::function<void()> work) {
  workerRequest = kRequestNone;
  workerState = kWorkerIdle;
  try {
    worker = StartIdleWorker(std::move(work));
  } catch (const std::system_error&) {
    return kOutOfMemory;
  }
  return 0;
}

void CFormat_General::EndWorker(PaginationStatus status) {
  paginationStatus = status;
  workerState = kWorkerFinished;
  PostMessageW(window, WM_PAGINATION_DONE, 0, 0);
}
