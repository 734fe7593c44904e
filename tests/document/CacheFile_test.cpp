#include "document/CacheFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include "document/FormatPdf.h"
#include "document/FormatTxt.h"
#include "document/SourceFixture.h"
#include "support/PdfWriter.h"

namespace {

// Little-endian 32-bit integers as file bytes.
std::string Ints(std::initializer_list<std::int32_t> values) {
  std::string bytes;
  for (std::int32_t value : values) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((bits >> (8 * i)) & 0xFF);
  }
  return bytes;
}

std::string Header(std::int32_t marker, std::int32_t oldest, std::int32_t version, std::int32_t kind) {
  return Ints({marker, oldest, version, kind}) + std::string(40, '\0');
}

// A version-200 body: showPage 0, ignoreLineBreaks 1, width 3, height -20, weight 700, screen 2.
std::string Body200(std::int32_t mapLength) { return Ints({0, 1, 3, -20, 700, 2, mapLength}); }

// A version-210 body with the same settings, italic, and the face "DejaVu Serif".
std::string Body210(std::int32_t mapLength) {
  std::string face;
  for (char c : std::string_view("DejaVu Serif")) face += std::string{c, '\0'};
  face.resize(64, '\0');
  return Ints({0, 1, 2, mapLength, -20, 700, 1, 0, 6}) + face + std::string(8, '\0');
}

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::int32_t IntAt(const std::string& bytes, std::size_t at) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return static_cast<std::int32_t>(bits);
}

std::filesystem::path CachePathOf(const std::filesystem::path& document) { return document.string() + ".fpc"; }

PdfPage ShortLines(int count) {
  PdfPage page;
  for (int i = 0; i < count; ++i) page.push_back("Line " + std::to_string(i) + " here");
  return page;
}

std::string TextDocument() {
  std::string text;
  for (int i = 0; i < 120; ++i) text += "A sentence of the book, number " + std::to_string(i) + ", read again.\n";
  return text;
}

class CacheFileTest : public SourceTest {
 protected:
  // A document of either kind and the source that opens it, loading its cache file.
  struct Format {
    const char* name;
    DocumentKind kind;
    std::function<std::filesystem::path(CacheFileTest&)> write;
    std::function<std::unique_ptr<CFormat_General>(CacheFileTest&, const std::filesystem::path&)> open;
  };

  static std::vector<Format> Formats() {
    return {
        {"plain text", DocumentKind::Text, [](CacheFileTest& t) { return t.WriteFile("book.txt", TextDocument()); },
         [](CacheFileTest& t, const std::filesystem::path& path) -> std::unique_ptr<CFormat_General> {
           auto source = std::make_unique<CFormat_TXT>(t.View());
           t.Attach(source.get());
           EXPECT_EQ(source->Open(CMyString(path.c_str())), 0);
           return source;
         }},
        {"PDF", DocumentKind::Pdf,
         [](CacheFileTest& t) {
           const auto path = t.Folder() / "book.pdf";
           PdfWriter writer;
           EXPECT_TRUE(writer.AddPages(GeneratePages(3, 30, 9)));
           EXPECT_TRUE(writer.Write(path));
           return path;
         },
         [](CacheFileTest& t, const std::filesystem::path& path) -> std::unique_ptr<CFormat_General> {
           auto source = std::make_unique<CFormat_PDF>(path.c_str(), t.View(), CMyString(), CMyString(), true);
           t.Attach(source.get());
           EXPECT_EQ(source->openStatus, 0);
           return source;
         }},
    };
  }

};

TEST_F(CacheFileTest, TextCacheHoldsTheMapAfterA28ByteBody) {
  const auto document = WriteFile("book.txt", std::string(2100, 'x'));
  const auto cache = CachePathOf(document);
  CCacheOfPos map;
  for (std::int32_t offset : {0, 812, 1650, 2100}) map.AddEntry(&offset);
  CacheFileFields fields{0, 1, 2, MakeFont(u"", -20, FW_BOLD)};
  fields.font.lfWidth = 3;
  fields.font.lfQuality = 0;
  ASSERT_EQ(WriteCacheFile(cache.u16string().c_str(), kCacheVersionText, fields, map), 0);
  EXPECT_EQ(ReadWhole(cache), Header(1, 200, 200, 0) + Body200(4) + Ints({0, 812, 1650, 2100}));
  EXPECT_EQ(std::filesystem::file_size(cache), 100u);

  CFormat_TXT source(View());
  Attach(&source);
  ASSERT_EQ(source.Open(CMyString(document.c_str())), 0);
  EXPECT_EQ(source.paginationStatus.load(), kPaginationComplete);
  EXPECT_EQ(source.pageCount.load(), 3);
  EXPECT_EQ(source.currentPage, 2);
  EXPECT_EQ(source.showPage, 0);
  EXPECT_EQ(source.ignoreLineBreaks, 1);
  EXPECT_EQ(source.font.lfHeight, -20);
  EXPECT_EQ(source.font.lfWidth, 3);
  EXPECT_EQ(source.font.lfWeight, FW_BOLD);
  EXPECT_EQ(source.font.lfFaceName[0], u'\0') << "the default face";
  EXPECT_EQ(ScreenBytes(1), std::string(1650 - 812, 'x'));
}

TEST_F(CacheFileTest, PdfCacheOfThreeScreensOnOnePageTakes212Bytes) {
  const auto document = Folder() / "one.pdf";
  PdfWriter writer;
  ASSERT_TRUE(writer.AddPage(ShortLines(9)));
  ASSERT_TRUE(writer.Write(document));
  {
    CFormat_PDF source(document.c_str(), View(), CMyString(), CMyString(), true);
    Attach(&source);
    const LOGFONTW font = MakeFont(u"DejaVu Sans", -14);
    source.SetFont(font);
    ASSERT_TRUE(WaitForPagination());
    // Lines per screen set by hand: 3, 4 and 3 lines (the last is the page's form feed).
    source.linesPerScreen = 4;
    source.StartPagination();
    ASSERT_TRUE(WaitForPagination());
    ASSERT_EQ(source.pageCount.load(), 3);
    ASSERT_EQ(source.EntryCount(), 4);
  }
  const std::string bytes = ReadWhole(CachePathOf(document));
  EXPECT_EQ(bytes.size(), 212u);
  EXPECT_EQ(bytes.substr(0, 56), Header(1, 210, 210, 1));
  EXPECT_EQ(IntAt(bytes, 68), 12) << "four entries of three integers";
  EXPECT_EQ(IntAt(bytes, 72), -14);
  EXPECT_EQ(bytes.substr(92, 22), std::string("D\0e\0j\0a\0V\0u\0 \0S\0a\0n\0s\0", 22));
}

TEST_F(CacheFileTest, ReopensAtTheStoredScreenWithoutPaginating) {
  for (const Format& format : Formats()) {
    SCOPED_TRACE(format.name);
    const auto document = format.write(*this);
    std::vector<PageMapEntry> map;
    {
      auto source = format.open(*this, document);
      source->SetFont(MakeFont(u"DejaVu Sans", -20));
      ASSERT_TRUE(WaitForPagination());
      ASSERT_GT(source->pageCount.load(), 3);
      source->currentPage = 2;
      map = Entries();
    }
    const int doneBefore = DoneMessages();
    auto source = format.open(*this, document);
    headless::PumpUntilIdle();
    EXPECT_EQ(DoneMessages(), doneBefore) << "no worker ran";
    EXPECT_EQ(source->workerState.load(), kWorkerIdle);
    EXPECT_EQ(source->paginationStatus.load(), kPaginationComplete);
    EXPECT_EQ(source->currentPage, 2);
    EXPECT_EQ(source->font.lfHeight, -20);
    EXPECT_EQ(source->pageCount.load(), static_cast<int>(map.size()) - 1);
    const std::vector<PageMapEntry> reloaded = Entries();
    ASSERT_EQ(reloaded.size(), map.size());
    for (std::size_t i = 0; i < map.size(); ++i) {
      EXPECT_EQ(std::tie(reloaded[i].page, reloaded[i].offset, reloaded[i].ownOffset),
                std::tie(map[i].page, map[i].offset, map[i].ownOffset));
    }
    std::filesystem::remove(CachePathOf(document));
  }
}

struct RejectionCase {
  const char* name;
  std::optional<std::string> bytes;  // none: no cache file
  DocumentKind kind;
  int result;
};

TEST_F(CacheFileTest, RejectsEveryUnusableFile) {
  const std::string mapOfTwo = Ints({0, 10});
  const std::string pdfMap = Ints({1, 0, 0, 1, 10, 10});
  const RejectionCase cases[] = {
      {"no file", std::nullopt, DocumentKind::Text, kFileNotOpened},
      {"short header", Header(1, 200, 200, 0).substr(0, 55), DocumentKind::Text, kBadCacheFile},
      {"marker not 1", Header(2, 200, 200, 0) + Body200(2) + mapOfTwo, DocumentKind::Text, kBadCacheFile},
      {"PDF file for a text source", Header(1, 200, 200, 1) + Body200(2) + mapOfTwo, DocumentKind::Text, kBadCacheFile},
      {"text file for a PDF source", Header(1, 200, 200, 0) + Body200(6) + pdfMap, DocumentKind::Pdf, kBadCacheFile},
      {"version too new for text", Header(1, 200, 201, 0) + Body200(2) + mapOfTwo, DocumentKind::Text, kBadCacheFile},
      {"version too new for PDF", Header(1, 210, 211, 1) + Body210(6) + pdfMap, DocumentKind::Pdf, kBadCacheFile},
      {"version 210, oldest 211", Header(1, 211, 210, 1) + Body210(6) + pdfMap, DocumentKind::Pdf, kNoCacheVersion},
      {"version 200, oldest 201", Header(1, 201, 200, 0) + Body200(2) + mapOfTwo, DocumentKind::Text, kNoCacheVersion},
      {"no version between the two", Header(1, 205, 209, 1) + Body210(6) + pdfMap, DocumentKind::Pdf, kNoCacheVersion},
      {"short 200 body", Header(1, 200, 200, 0) + Body200(2).substr(0, 20), DocumentKind::Text, kNoCacheVersion},
      {"short 210 body", Header(1, 210, 210, 1) + Body210(6).substr(0, 100), DocumentKind::Pdf, kNoCacheVersion},
      {"short map", Header(1, 200, 200, 0) + Body200(3) + mapOfTwo, DocumentKind::Text, kNoCacheVersion},
      {"negative map length", Header(1, 200, 200, 0) + Body200(-1), DocumentKind::Text, kNoCacheVersion},
      {"short PDF map", Header(1, 210, 210, 1) + Body210(6) + pdfMap.substr(0, 20), DocumentKind::Pdf, kNoCacheVersion},
      {"text", Header(1, 200, 200, 0) + Body200(2) + mapOfTwo, DocumentKind::Text, 0},
      {"PDF", Header(1, 210, 210, 1) + Body210(6) + pdfMap, DocumentKind::Pdf, 0},
      {"PDF in version 200", Header(1, 200, 200, 1) + Body200(6) + pdfMap, DocumentKind::Pdf, 0},
  };
  const auto path = Folder() / "book.fpc";
  for (const RejectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(path);
    if (c.bytes) WriteFile("book.fpc", *c.bytes);
    CacheFileFields fields;
    CCacheOfPos map;
    std::int32_t version = 0;
    const std::int32_t newest = c.kind == DocumentKind::Pdf ? kCacheVersionPdf : kCacheVersionText;
    EXPECT_EQ(ReadCacheFile(path.u16string().c_str(), c.kind, newest, fields, map, version), c.result);
    if (c.result == 0) {
      EXPECT_EQ(fields.showPage, 0);
      EXPECT_EQ(fields.ignoreLineBreaks, 1);
      EXPECT_EQ(fields.currentPage, 2);
      EXPECT_EQ(fields.font.lfHeight, -20);
      EXPECT_EQ(fields.font.lfWeight, 700);
      EXPECT_EQ(map.EntryCount(), 2);
      EXPECT_EQ(map.storage[map.count - 1], 10);
    }
  }
}

// A rejected cache file leads to fresh pagination with the default options.
TEST_F(CacheFileTest, SourceGivenARejectedFilePaginatesAfresh) {
  for (const Format& format : Formats()) {
    SCOPED_TRACE(format.name);
    const auto document = format.write(*this);
    const bool pdf = format.kind == DocumentKind::Pdf;
    const std::string otherKind = pdf ? Header(1, 200, 200, 0) + Body200(2) + Ints({0, 10})
                                      : Header(1, 210, 210, 1) + Body210(6) + Ints({1, 0, 0, 1, 10, 10});
    const std::string noVersion = pdf ? Header(1, 211, 210, 1) + Body210(6) + Ints({1, 0, 0, 1, 10, 10})
                                      : Header(1, 201, 200, 0) + Body200(2) + Ints({0, 10});
    for (const std::string& bytes : {otherKind, noVersion}) {
      std::ofstream(CachePathOf(document), std::ios::binary) << bytes;
      auto source = format.open(*this, document);
      ASSERT_TRUE(WaitForPagination());
      EXPECT_EQ(source->paginationStatus.load(), kPaginationComplete);
      EXPECT_EQ(source->currentPage, 0);
      EXPECT_EQ(source->showPage, 1);
      EXPECT_EQ(source->ignoreLineBreaks, pdf ? 1 : 0);
      EXPECT_GT(source->pageCount.load(), 3);
    }
  }
}

TEST_F(CacheFileTest, PdfSourceRewritesAVersion200FileAtOnce) {
  const auto document = Formats()[1].write(*this);
  std::vector<std::int32_t> integers;
  {
    CFormat_PDF source(document.c_str(), View(), CMyString(), CMyString(), false);
    source.useCacheFile = false;
    Attach(&source);
    ASSERT_TRUE(WaitForPagination());
    for (const PageMapEntry& entry : Entries()) integers.insert(integers.end(), {entry.page, entry.offset, entry.ownOffset});
  }
  std::string map;
  for (std::int32_t value : integers) map += Ints({value});
  const auto n = static_cast<std::int32_t>(integers.size());
  WriteFile("book.pdf.fpc", Header(1, 200, 200, 1) + Body200(n) + map);

  CFormat_PDF source(document.c_str(), View(), CMyString(), CMyString(), true);
  Attach(&source);
  EXPECT_EQ(source.paginationStatus.load(), kPaginationComplete);
  EXPECT_EQ(source.workerState.load(), kWorkerIdle);
  EXPECT_EQ(source.pageCount.load(), n / 3 - 1);
  EXPECT_EQ(source.currentPage, 2);
  EXPECT_EQ(source.font.lfHeight, -20);
  EXPECT_EQ(source.font.lfQuality, 6);
  EXPECT_EQ(source.font.lfItalic, 0);

  const std::string bytes = ReadWhole(CachePathOf(document));
  EXPECT_EQ(bytes.substr(0, 56), Header(1, 210, 210, 1));
  EXPECT_EQ(bytes.size(), 164u + 4u * static_cast<std::size_t>(n));
  EXPECT_EQ(bytes.substr(164), map);
}

// A source closed while its pagination is not complete writes nothing. The worker opens the
// document again by its path: once the document has moved, the pagination that a font change
// starts fails, whatever the timing.
TEST_F(CacheFileTest, IncompletePaginationLeavesTheOlderFileUntouched) {
  for (const Format& format : Formats()) {
    SCOPED_TRACE(format.name);
    const auto document = format.write(*this);
    {
      auto source = format.open(*this, document);
      ASSERT_TRUE(WaitForPagination());
    }
    const std::string older = ReadWhole(CachePathOf(document));
    ASSERT_FALSE(older.empty());
    {
      auto source = format.open(*this, document);
      ASSERT_EQ(source->paginationStatus.load(), kPaginationComplete);
      std::filesystem::rename(document, document.string() + ".moved");
      source->SetFont(MakeFont(u"DejaVu Serif", -26, FW_BOLD));
      ASSERT_TRUE(WaitForPagination());
      ASSERT_EQ(source->paginationStatus.load(), kPaginationFailed);
    }
    EXPECT_EQ(ReadWhole(CachePathOf(document)), older);
  }
}

TEST_F(CacheFileTest, WritesThroughATemporaryFile) {
  const auto cache = Folder() / "book.txt.fpc";
  CCacheOfPos map;
  for (std::int32_t offset : {0, 50}) map.AddEntry(&offset);
  const CacheFileFields fields{1, 0, 0, MakeFont(u"", -14)};
  ASSERT_EQ(WriteCacheFile(cache.u16string().c_str(), kCacheVersionText, fields, map), 0);
  const std::string first = ReadWhole(cache);

  // The new file replaces the old one whole: a reader of the old file still reads it all.
  std::ifstream oldReader(cache, std::ios::binary);
  std::int32_t more = 90;
  map.AddEntry(&more);
  ASSERT_EQ(WriteCacheFile(cache.u16string().c_str(), kCacheVersionText, fields, map), 0);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(oldReader), std::istreambuf_iterator<char>()), first);
  EXPECT_EQ(std::filesystem::file_size(cache), first.size() + 4);

  // A target that cannot be replaced is reported and leaves nothing behind.
  const auto folder = Folder() / "folder.fpc";
  std::filesystem::create_directory(folder);
  EXPECT_EQ(WriteCacheFile(folder.u16string().c_str(), kCacheVersionText, fields, map), kFileNotOpened);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }
}

}  // namespace
