// CFormat_TXT: the document source for plain-text files in the device's ANSI code page. The file
// is never held whole: pagination streams it in chunks, and a screen is read at its byte offset.
#pragma once

#include <optional>
#include <string>

#include "document/FormatGeneral.h"

class CFormat_TXT final : public CFormat_General {
 public:
  explicit CFormat_TXT(HWND window);
  ~CFormat_TXT() override;

  [[nodiscard]] int GetScreenText(int index, CTextBufor& out) override;
  CTextBufor* GetScreen(int index) override;
  int StartPagination() override;
  int OnPaginationDone() override;
  [[nodiscard]] int Open(const CMyString& path) override;
  int SaveCache(int flag) override;
  [[nodiscard]] int ExportText(const WCHAR*) override { return 0; }
  void SetConsumed(int count) override;

 private:
  CacheUse LoadCache();
  // The screen of the complete page map that holds byte `offset`: the last one that starts at or
  // before it.
  int ScreenHolding(std::int32_t offset);
  // Reads `length` bytes at `position` of the open file into `out`.
  void ReadAt(int position, int length, CTextBufor& out);
  // True when `position` begins a line of the file: its start, or just after a line end.
  bool LineEndsBefore(int position);
  // The byte range of a mapped screen; false when it is not mapped or does not lie within the file.
  bool MappedRange(int index, int& start, int& length);
  void Paginate();

  std::int32_t readPosition_ = 0;
  std::int32_t lastConsumed_ = 0;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  CMyString path_;
  std::string lastScreen_;  // the bytes of the screen last read, to turn consumed characters into bytes
  // The byte offset of the reading place that a cache file no longer fitting the document kept;
  // the pagination that completes next goes back to it.
  std::optional<std::int32_t> resumeOffset_;
};
