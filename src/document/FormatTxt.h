// CFormat_TXT: the document source for plain-text files in any of the common encodings
// (TextEncoding.h), detected when the file is opened unless the reader chose one. The file is
// never held whole: pagination streams it in chunks, and a screen is read at its byte offset.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "document/FormatGeneral.h"
#include "document/TextEncoding.h"

class CFormat_TXT final : public CFormat_General {
 public:
  static constexpr int kReadAheadBytes = 1000;

  explicit CFormat_TXT(HWND window);
  ~CFormat_TXT() override;

  [[nodiscard]] int GetScreenText(int index, CTextBufor& out) override;
  CTextBufor* GetScreen(int index) override;
  int StartPagination() override;
  int OnPaginationDone() override;
  [[nodiscard]] int Open(const CMyString& path) override;
  int SaveCache(int flag) override;
  [[nodiscard]] ExportResult ExportText(const WCHAR* path) override;
  void SetConsumed(int count) override;
  std::string EncodingChoice() const override { return encodingChoice_; }
  void RepaginateAtPlace() override;
  std::optional<PageMapEntry> ReadingPlace() override;
  void ResumeAtPlaceShown() override;

  // The encoding the text is read in, and the one found when it was opened.
  const std::string& Encoding() const { return encoding_; }
  const std::string& DetectedEncoding() const { return detected_; }
  // True when the file's bytes are the screens' text as they are (the device's code page): the
  // search may scan the file itself.
  bool BytesAreAnsi() const { return screenCodec_ != nullptr && screenCodec_->InAnsiCodePage(); }
  // Reads the text in `choice`, one of CommonEncodings, or in the detected encoding when it is
  // empty or not one of them. A change of encoding paginates again and returns to the place shown.
  void ChooseEncoding(const std::string& choice);

 protected:
  std::int64_t MapExtent() override;
  void TakeEncodingChoice(const std::string& choice) override;
  std::string EncodingOfMap() const override;

 private:
  CacheUse LoadCache();
  // The screen of the complete page map that holds byte `offset`: the last one that starts at or
  // before it.
  int ScreenHolding(std::int32_t offset);
  // Reads `length` bytes at `position` of the open file into `out`.
  void ReadAt(int position, int length, CTextBufor& out);
  // Reads the screen of `length` bytes at `position` into `out` as the layout reads it, decoded by
  // `codec` (which then describes it); `final` when the range ends where a character does. Returns
  // the bytes the screen holds: a read ahead stops before a character cut by its end.
  int ReadScreen(int position, int length, bool final, TextCodec& codec, CTextBufor& out);
  // Finds the encoding of the open file from its first bytes.
  void DetectEncoding();
  // Takes `choice` (or, when it is not offered, the detected encoding) as the one read in, with its
  // codecs; no pagination starts.
  void UseEncoding(const std::string& choice);
  // True when `position` begins a line of the file: its start, or just after a line end.
  bool LineEndsBefore(int position);
  // The byte range of a mapped screen; false when it is not mapped or does not lie within the file.
  bool MappedRange(int index, int& start, int& length);
  // Bytes read ahead for a screen not yet mapped: a screen's worth in any encoding.
  int ReadAheadBytes() const { return BytesAreAnsi() ? kReadAheadBytes : 2 * kReadAheadBytes; }

  std::int32_t readPosition_ = 0;
  std::int32_t lastConsumed_ = 0;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  CMyString path_;
  std::string encodingChoice_;  // the reader's, or empty
  std::string detected_;
  std::string encoding_;
  // The codecs of the screen last shown (turning consumed characters into bytes) and of the
  // screens read for the search.
  std::unique_ptr<TextCodec> screenCodec_;
  std::unique_ptr<TextCodec> textCodec_;
  std::string raw_;  // a screen's bytes before conversion
  // The byte offset of the reading place that a cache file no longer fitting the document kept;
  // the pagination that completes next goes back to it.
  std::optional<std::int32_t> resumeOffset_;
  // The place the last pagination went back to, and the screen that holds it: while that screen
  // is on display, it is the place read.
  struct PlaceRead {
    std::int32_t offset;
    std::int32_t screen;
  };
  std::optional<PlaceRead> placeRead_;
};
