/*
 * Tests how a document's page map is written to a cache file, read back and used. The file sits
 * beside the document under the document's name plus ".fpc", or in a user cache folder found
 * through XDG_CACHE_HOME. Small helpers spell out the bytes of a cache file: a 56-byte header
 * whose last 40 bytes hold the fingerprint, a 28-byte version-200 body or a 108-byte version-210
 * body, the map as little-endian 32-bit integers, and then optional tagged trailers for the
 * encoding and the whole font. Some tests call the parsing and building functions on byte strings.
 * Others open CFormat_TXT and CFormat_PDF sources through the SourceTest fixture, and tell a map
 * loaded from the file from a fresh pagination by counting finished-pagination messages before and
 * after the open. Each fixture points the cache folder into its own temporary directory, so no
 * test reads or writes the real one.
 */
#include "document/CacheFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include "document/FormatPdf.h"
#include "document/FormatTxt.h"
#include "document/SourceFixture.h"
#include "platform/file.h"
#include "platform/system.h"
#include "settings/DefaultFont.h"
#include "support/PdfWriter.h"
#include "support/ScopedEnv.h"

// Names the fields of a fingerprint in test output.
void PrintTo(const CacheFingerprint& f, std::ostream* os) {
  *os << "{format " << f.format << ", width " << f.screenWidth << ", height " << f.clientHeight << ", lines "
      << f.linesPerScreen << ", size " << f.documentSize << ", time " << f.documentTime << ", font " << f.fontDigest
      << "}";
}

namespace {

// Little-endian 32-bit integers as file bytes.
std::string Ints(std::initializer_list<std::int32_t> values) {
  std::string bytes;
  for (std::int32_t value : values) {
    // Casting to unsigned first makes the shifts well defined for negative values: -20 becomes
    // 0xFFFFFFEC and is written as EC FF FF FF, low byte first.
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((bits >> (8 * i)) & 0xFF);
  }
  return bytes;
}

// Four integers fill bytes 0 to 15: the marker, the oldest version, the version (a reader needs a
// version it knows between the two) and the kind, 0 for a text and 1 for a PDF in the cases below.
// Forty zero bytes fill 16 to 55, where the fingerprint goes, so a header built here carries no
// fingerprint; 56 bytes in all.
std::string Header(std::int32_t marker, std::int32_t oldest, std::int32_t version, std::int32_t kind) {
  return Ints({marker, oldest, version, kind}) + std::string(40, '\0');
}

// A version-200 body: showPage 0, ignoreLineBreaks 1, width 3, height -20, weight 700, screen 2.
std::string Body200(std::int32_t mapLength) { return Ints({0, 1, 3, -20, 700, 2, mapLength}); }

// A version-210 body with the same settings, italic, and the face "DejaVu Serif".
std::string Body210(std::int32_t mapLength) {
  std::string face;
  // Each ASCII character becomes one UTF-16LE unit, the character and then a zero byte; the 24
  // bytes of the name are padded with zeros to 64, the 32 units of a LOGFONTW face name.
  for (char c : std::string_view("DejaVu Serif")) face += std::string{c, '\0'};
  face.resize(64, '\0');
  // Nine integers (36 bytes), the 64-byte face and 8 zero bytes make 108 bytes. Behind the 56-byte
  // header this puts the map length at byte 68, the height at 72, the face at 92 and the map at
  // 164.
  return Ints({0, 1, 2, mapLength, -20, 700, 1, 0, 6}) + face + std::string(8, '\0');
}

// The font trailer of a plain text's cache file, member by member.
std::string FontTrailer(const LOGFONTW& f) {
  // The tag is followed by the length 92 of what comes after it: five integers (20 bytes), eight
  // single bytes and 32 face units of two bytes each (64). The whole trailer is 100 bytes.
  std::string bytes = "FNT1" + Ints({92, f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight});
  for (BYTE b : {f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision,
                 f.lfQuality, f.lfPitchAndFamily}) {
    bytes += static_cast<char>(b);
  }
  // All 32 units are written, low byte first, including any that lie after the name's terminator.
  for (WCHAR unit : f.lfFaceName) bytes += std::string{static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
  return bytes;
}

std::string ReadWhole(const std::filesystem::path& path) {
  // A missing file gives an empty string, because the failed stream yields no characters; the
  // cache-folder test relies on this when nothing lies beside the document.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::int32_t IntAt(const std::string& bytes, std::size_t at) {
  std::uint32_t bits = 0;
  // Reads back what Ints writes. The caller keeps at + 4 within the string, because bytes[] is not
  // bounds-checked.
  for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return static_cast<std::int32_t>(bits);
}

std::uint64_t Int64At(const std::string& bytes, std::size_t at) {
  // The low word comes first, as in the fingerprint's three 64-bit fields at 32, 40 and 48.
  return static_cast<std::uint32_t>(IntAt(bytes, at)) | std::uint64_t{static_cast<std::uint32_t>(IntAt(bytes, at + 4))}
                                                            << 32;
}

// The fingerprint in the reserved header bytes of a cache file.
CacheFingerprint FingerprintIn(const std::string& bytes) {
  // Bytes 16 to 31 hold the format, screen width, client height and lines per screen; bytes 32 to
  // 55 hold the document size, the document time and the font digest, in the order PrintTo names
  // them.
  return {IntAt(bytes, 16),
          IntAt(bytes, 20),
          IntAt(bytes, 24),
          IntAt(bytes, 28),
          static_cast<std::int64_t>(Int64At(bytes, 32)),
          static_cast<std::int64_t>(Int64At(bytes, 40)),
          Int64At(bytes, 48)};
}

// The whole file name is kept and ".fpc" is appended: book.txt gives book.txt.fpc, not book.fpc.
std::filesystem::path CachePathOf(const std::filesystem::path& document) { return document.string() + ".fpc"; }

PdfPage ShortLines(int count) {
  PdfPage page;
  for (int i = 0; i < count; ++i) page.push_back("Line " + std::to_string(i) + " here");
  return page;
}

std::string TextDocument() {
  std::string text;
  // 120 numbered lines, which the tests expect to fill more than three screens at the fonts they
  // set.
  for (int i = 0; i < 120; ++i) text += "A sentence of the book, number " + std::to_string(i) + ", read again.\n";
  return text;
}

// Adds to SourceTest a table of both document kinds, so that one test body can run on a plain text
// and on a PDF, together with a cache folder of the test's own.
class CacheFileTest : public SourceTest {
 protected:
  // A document of either kind and the source that opens it, loading its cache file.
  struct Format {
    const char* name;
    DocumentKind kind;
    // Writes the document into the test's folder and returns its path.
    std::function<std::filesystem::path(CacheFileTest&)> write;
    // Opens a source on that path, attaches it to the fixture and records a test failure if the
    // open does not succeed.
    std::function<std::unique_ptr<CFormat_General>(CacheFileTest&, const std::filesystem::path&)> open;
    // A font that the format's cache file keeps whole: version 200 has no face, so a plain text
    // comes back in the default face.
    LOGFONTW font;
  };

  // Built anew on each call; the PDF gets three pages from GeneratePages, and the plain text comes
  // from TextDocument.
  static std::vector<Format> Formats() {
    return {
        {"plain text", DocumentKind::Text, [](CacheFileTest& t) { return t.WriteFile("book.txt", TextDocument()); },
         [](CacheFileTest& t, const std::filesystem::path& path) -> std::unique_ptr<CFormat_General> {
           auto source = std::make_unique<CFormat_TXT>(t.View());
           t.Attach(source.get());
           // Open returns 0 on success; the PDF source is opened by its constructor instead and
           // reports through openStatus.
           EXPECT_EQ(source->Open(CMyString(path.c_str())), 0);
           return source;
         },
         MakeFont(u"", -20)},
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
           // openStatus 0 means the constructor opened the document.
           EXPECT_EQ(source->openStatus, 0);
           return source;
         },
         MakeFont(u"DejaVu Sans", -20)},
    };
  }

  // The user's cache folder of the viewer, inside the test's own folder.
  std::filesystem::path CacheFolder() const { return cacheHome_.Path() / "folian"; }

 private:
  // Declared before the variable so that the folder exists when the variable takes its path.
  // Members are destroyed in reverse order, so XDG_CACHE_HOME is restored before the folder is
  // removed.
  TempDir cacheHome_;
  ScopedEnv cacheHomeVariable_{"XDG_CACHE_HOME", cacheHome_.Path().string()};
};

// Writes a four-entry map by hand, checks every byte of the file, then opens the document with it:
// 4 offsets make 3 screens, and the stored screen 2 becomes the current one.
TEST_F(CacheFileTest, TextCacheHoldsTheMapAfterA28ByteBody) {
  const auto document = WriteFile("book.txt", std::string(2100, 'x'));
  const auto cache = CachePathOf(document);
  CCacheOfPos map;
  // AddEntry takes a pointer to one entry; a text entry is a single offset, and the last one
  // equals the file size, 2100.
  for (std::int32_t offset : {0, 812, 1650, 2100}) map.AddEntry(&offset);
  // showPage 0, ignoreLineBreaks 1, current screen 2, a bold font of height -20, no fingerprint
  // and no encoding.
  CacheFileFields fields{0, 1, 2, MakeFont(u"", -20, FW_BOLD), {}, {}};
  fields.font.lfWidth = 3;
  fields.font.lfQuality = 0;
  // With no fingerprint the reserved header bytes stay zero, which is why the zeros of Header
  // match them.
  ASSERT_EQ(WriteCacheFile(cache.u16string().c_str(), kCacheVersionText, fields, map), 0);
  // 56 header bytes, 28 body bytes and 4 offsets of 4 bytes make 100 bytes, then the 100-byte font
  // trailer.
  EXPECT_EQ(ReadWhole(cache),
            Header(1, 200, 200, 0) + Body200(4) + Ints({0, 812, 1650, 2100}) + FontTrailer(fields.font))
      << "the map ends at byte 100, where a reader of the format stops";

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
  EXPECT_EQ(source.font.lfQuality, 0) << "the font trailer's";
  // Screen 1 runs from offset 812 to 1650, so it shows 838 characters.
  EXPECT_EQ(ScreenBytes(1), std::string(1650 - 812, 'x'));
}

// A chosen encoding follows the map as a trailer that a reader stopping after the map never sees;
// a trailer that is cut or malformed leaves the encoding to be detected, the rest of the file used.
TEST_F(CacheFileTest, ChosenEncodingFollowsTheMapAndABadTrailerIsPassedOver) {
  CCacheOfPos map;
  for (std::int32_t offset : {0, 812, 1650, 2100}) map.AddEntry(&offset);
  CacheFileFields fields{0, 1, 2, MakeFont(u"", -20, FW_BOLD), {}, "windows-1251"};
  fields.font.lfWidth = 3;
  // Header, version-200 body and map, 100 bytes with no trailer at all; every case below appends
  // to it.
  const std::string plain = Header(1, 200, 200, 0) + Body200(4) + Ints({0, 812, 1650, 2100});
  const std::vector<BYTE> built = BuildCacheFile(DocumentKind::Text, kCacheVersionText, fields, map);
  // The tag ENC1, the name's length 12, then the name's bytes with no terminator, all placed
  // before the font trailer.
  EXPECT_EQ(std::string(built.begin(), built.end()),
            plain + "ENC1" + Ints({12}) + "windows-1251" + FontTrailer(fields.font))
      << "the encoding first, where readers before the font trailer look for it";
  fields.encoding.clear();
  const std::vector<BYTE> none = BuildCacheFile(DocumentKind::Text, kCacheVersionText, fields, map);
  EXPECT_EQ(std::string(none.begin(), none.end()), plain + FontTrailer(fields.font)) << "no choice, no encoding";

  // Each pair is a trailer and the encoding expected from it. Only the first is taken: its length
  // 6 matches the six bytes of KOI8-R. The others are missing, cut (length 6 with four bytes),
  // empty, 33 long, negative, of another tag, or hold a '/' or a zero byte.
  const std::pair<std::string, std::string> trailers[] = {
      {"ENC1" + Ints({6}) + "KOI8-R", "KOI8-R"},
      {"", ""},
      {"ENC1" + Ints({6}) + "KOI8", ""},
      {"ENC1" + Ints({0}), ""},
      {"ENC1" + Ints({33}) + std::string(33, 'a'), ""},
      {"ENC1" + Ints({-1}) + "KOI8-R", ""},
      {"ENC2" + Ints({6}) + "KOI8-R", ""},
      {"ENC1" + Ints({6}) + "KOI8/R", ""},
      {"ENC1" + Ints({6}) + std::string("KOI8\0R", 6), ""},
  };
  for (const auto& [trailer, expected] : trailers) {
    const std::string bytes = plain + trailer;
    CacheFileFields read;
    CCacheOfPos readMap;
    std::int32_t version = 0;
    // Every case parses with 0: a bad trailer costs only the encoding, and the four-entry map is
    // still read.
    ASSERT_EQ(ParseCacheFile(std::span(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()), DocumentKind::Text,
                             kCacheVersionText, read, readMap, version),
              0)
        << testing::PrintToString(trailer);
    EXPECT_EQ(read.encoding, expected) << testing::PrintToString(trailer);
    EXPECT_EQ(readMap.EntryCount(), 4);
  }
  // FontDigest takes an optional encoding, so a change of encoding alone changes the digest that a
  // fingerprint stores.
  EXPECT_NE(FontDigest(fields.font, "KOI8-R"), FontDigest(fields.font)) << "the encoding counts in the digest";
  EXPECT_NE(FontDigest(fields.font, "KOI8-R"), FontDigest(fields.font, "KOI8-U"));
}

// The font trailer gives a plain text its whole font; one that is cut, of another size, or that
// differs from the body's width, height or weight is passed over, leaving what the body keeps.
TEST_F(CacheFileTest, FontTrailerGivesTheWholeFontWhereItAgreesWithTheBody) {
  CCacheOfPos map;
  for (std::int32_t offset : {0, 812, 1650, 2100}) map.AddEntry(&offset);
  const std::string plain = Header(1, 200, 200, 0) + Body200(4) + Ints({0, 812, 1650, 2100});
  LOGFONTW whole = MakeFont(u"DejaVu Serif", -20, 700);
  whole.lfWidth = 3;
  whole.lfItalic = 1;
  whole.lfUnderline = 1;
  whole.lfQuality = 0;
  LOGFONTW taller = whole;
  taller.lfHeight = -30;
  // The whole font's trailer; "taller" differs from the body only in its height, -30 against the
  // body's -20.
  const std::string trailer = FontTrailer(whole);
  struct Case {
    const char* name;
    std::string tail;
    bool wholeFont;
  };
  // The unknown XYZ1 trailer is stepped over by its length 2, which shows that trailers are
  // length-prefixed and unknown tags skipped. "one byte short" keeps the FNT1 tag but claims and
  // holds 91 bytes instead of 92.
  const Case cases[] = {
      {"font", trailer, true},
      {"encoding, then font", "ENC1" + Ints({6}) + "KOI8-R" + trailer, true},
      {"unknown trailer, then font", "XYZ1" + Ints({2}) + "ab" + trailer, true},
      {"no trailer", "", false},
      {"cut", trailer.substr(0, 60), false},
      {"one byte short", "FNT1" + Ints({91}) + trailer.substr(8, 91), false},
      {"height not the body's", FontTrailer(taller), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = plain + c.tail;
    CacheFileFields read;
    CCacheOfPos readMap;
    std::int32_t version = 0;
    ASSERT_EQ(ParseCacheFile(std::span(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()), DocumentKind::Text,
                             kCacheVersionText, read, readMap, version),
              0);
    EXPECT_EQ(read.wholeFont, c.wholeFont);
    // The height always comes from the body's -20, even where the trailer says -30.
    EXPECT_EQ(read.font.lfHeight, -20);
    // Equal digests mean that the face, italic, underline and quality came from the trailer;
    // without it only the body's fields are set.
    EXPECT_EQ(FontDigest(read.font) == FontDigest(whole), c.wholeFont);
  }
}

// A plain text reopens in the face, italic, underline and quality it was read in, its map used.
TEST_F(CacheFileTest, TextReopensInItsWholeFont) {
  const auto document = WriteFile("book.txt", TextDocument());
  LOGFONTW font = MakeFont(u"DejaVu Serif", -18, FW_BOLD);
  font.lfItalic = 1;
  font.lfUnderline = 1;
  font.lfQuality = 0;
  {
    CFormat_TXT source(View());
    Attach(&source);
    ASSERT_EQ(source.Open(CMyString(document.c_str())), 0);
    // SetFont starts a pagination; waiting lets it finish, so that a complete map exists when the
    // source closes at the end of the block.
    source.SetFont(font);
    ASSERT_TRUE(WaitForPagination());
    ASSERT_GT(source.pageCount.load(), 3);
    // Set after pagination; the reopened source shows that this value was stored when the source
    // closed.
    source.currentPage = 3;
  }
  // Finished-pagination messages are counted before and after the reopen; an unchanged count means
  // the map came from the file.
  const int doneBefore = DoneMessages();
  CFormat_TXT source(View());
  Attach(&source);
  ASSERT_EQ(source.Open(CMyString(document.c_str())), 0);
  // Lets any posted work run, so that a worker started by the open would have added its message.
  headless::PumpUntilIdle();
  EXPECT_EQ(DoneMessages(), doneBefore) << "the map was used";
  EXPECT_EQ(source.currentPage, 3);
  EXPECT_EQ(std::u16string(source.font.lfFaceName), u"DejaVu Serif");
  EXPECT_EQ(source.font.lfItalic, 1);
  EXPECT_EQ(source.font.lfUnderline, 1);
  EXPECT_EQ(source.font.lfQuality, 0);
  EXPECT_EQ(FontDigest(source.font), FontDigest(font));
}

TEST_F(CacheFileTest, PdfCacheOfThreeScreensOnOnePageTakes212Bytes) {
  const auto document = Folder() / "one.pdf";
  PdfWriter writer;
  // Nine short lines on a single page.
  ASSERT_TRUE(writer.AddPage(ShortLines(9)));
  ASSERT_TRUE(writer.Write(document));
  {
    CFormat_PDF source(document.c_str(), View(), CMyString(), CMyString(), true);
    Attach(&source);
    const LOGFONTW font = MakeFont(u"DejaVu Sans", -14);
    source.SetFont(font);
    // One line of the screen a line of the page: the lines are not joined.
    source.SetIgnoreLineBreaks(0);
    ASSERT_TRUE(WaitForPagination());
    // Lines per screen set by hand: 3, 4 and 4 lines (the last two are the page's blank line and
    // its form feed).
    source.linesPerScreen = 4;
    // Changing linesPerScreen by hand takes effect only with a new pagination.
    source.StartPagination();
    ASSERT_TRUE(WaitForPagination());
    ASSERT_EQ(source.pageCount.load(), 3);
    // Three screens need four entries: the start of each screen and the end.
    ASSERT_EQ(source.EntryCount(), 4);
  }
  const std::string bytes = ReadWhole(CachePathOf(document));
  // A 56-byte header, a 108-byte version-210 body and 4 entries of 3 integers (48 bytes) make 212.
  EXPECT_EQ(bytes.size(), 212u);
  // Only the marker, the versions and the kind are compared here; the remaining header bytes are
  // the fingerprint, checked next.
  EXPECT_EQ(bytes.substr(0, 16), Header(1, 210, 210, 1).substr(0, 16));
  // The reserved bytes say what the map was made for.
  RECT client{};
  GetClientRect(View(), &client);
  const std::optional<DocumentFacts> facts = ReadDocumentFacts(document.c_str());
  ASSERT_TRUE(facts);
  // The primary screen width from GetSystemMetrics and the view's client height, as the source
  // records them, with 4 lines per screen set above.
  const CacheFingerprint expected{kFingerprintFormat,
                                  GetSystemMetrics(SM_CXSCREEN),
                                  client.bottom - client.top,
                                  4,
                                  facts->size,
                                  facts->time,
                                  FontDigest(MakeFont(u"DejaVu Sans", -14))};
  EXPECT_EQ(FingerprintIn(bytes), expected);
  // The map length at byte 68 counts integers, not entries.
  EXPECT_EQ(IntAt(bytes, 68), 12) << "four entries of three integers";
  // The body's height sits at byte 72.
  EXPECT_EQ(IntAt(bytes, 72), -14);
  // The face starts at byte 92: eleven characters of two bytes each.
  EXPECT_EQ(bytes.substr(92, 22), std::string("D\0e\0j\0a\0V\0u\0 \0S\0a\0n\0s\0", 22));
}

TEST_F(CacheFileTest, ReopensAtTheStoredScreenWithoutPaginating) {
  for (const Format& format : Formats()) {
    SCOPED_TRACE(format.name);
    const auto document = format.write(*this);
    // A copy of the map taken before the source closes, to compare with the one reloaded from the
    // file.
    std::vector<PageMapEntry> map;
    {
      auto source = format.open(*this, document);
      source->SetFont(format.font);
      ASSERT_TRUE(WaitForPagination());
      ASSERT_GT(source->pageCount.load(), 3);
      // The reading place that the reopened source must show.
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
    // The screen count is always the entry count less one.
    EXPECT_EQ(source->pageCount.load(), static_cast<int>(map.size()) - 1);
    const std::vector<PageMapEntry> reloaded = Entries();
    ASSERT_EQ(reloaded.size(), map.size());
    for (std::size_t i = 0; i < map.size(); ++i) {
      // Page, offset and own offset must all match entry by entry, not only the count.
      EXPECT_EQ(std::tie(reloaded[i].page, reloaded[i].offset, reloaded[i].ownOffset),
                std::tie(map[i].page, map[i].offset, map[i].ownOffset));
    }
    std::filesystem::remove(CachePathOf(document));
  }
}

// A PDF's notes for its pages without text are part of its page map: a reopened map gives the same
// screens. A document without any text keeps no cache file, so every opening paginates it and
// finds it again.
TEST_F(CacheFileTest, PdfNotesComeBackFromTheCacheAndADocumentWithoutTextKeepsNone) {
  // Pages 1 and 3 hold text; pages 2 and 4 hold none.
  const std::vector<PdfPage> mixed = {GeneratePages(1, 30, 5)[0], {}, GeneratePages(1, 30, 6)[0], {}};
  const auto document = WritePdf("mixed.pdf", mixed);
  std::string text;
  {
    CFormat_PDF source(document.c_str(), View(), CMyString(), CMyString(), true);
    Attach(&source);
    source.SetFont(MakeFont(u"DejaVu Sans", -20));
    ASSERT_TRUE(WaitForPagination());
    text = ReadAllScreens().text;
    // The screens read in order must give the document's text as PdfSourceText builds it for these
    // pages.
    ASSERT_EQ(text, PdfSourceText(mixed));
  }
  ASSERT_TRUE(std::filesystem::exists(CachePathOf(document)));
  const int doneBefore = DoneMessages();
  {
    CFormat_PDF source(document.c_str(), View(), CMyString(), CMyString(), true);
    Attach(&source);
    headless::PumpUntilIdle();
    EXPECT_EQ(DoneMessages(), doneBefore) << "the map came from the file";
    // A map read from the file gives the same screens, including those for the pages without text.
    EXPECT_EQ(ReadAllScreens().text, text);
  }

  // Two pages, neither of which has text.
  const auto scan = WritePdf("scan.pdf", {{}, {}});
  // Run twice: because no file is written, the second opening has to paginate again as well.
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    const int done = DoneMessages();
    CFormat_PDF source(scan.c_str(), View(), CMyString(), CMyString(), true);
    Attach(&source);
    ASSERT_TRUE(WaitForPagination());
    EXPECT_GT(DoneMessages(), done) << "paginated";
    EXPECT_TRUE(source.WithoutText());
    EXPECT_TRUE(source.TakeNoTextNotice());
    // SaveCache reports 0 here even though no file is written, either beside the document or in
    // the cache folder.
    EXPECT_EQ(source.SaveCache(0), 0);
    EXPECT_FALSE(std::filesystem::exists(CachePathOf(scan)));
  }
  EXPECT_TRUE(!std::filesystem::exists(CacheFolder()) || std::filesystem::is_empty(CacheFolder()));
}

struct RejectionCase {
  const char* name;
  std::optional<std::string> bytes;  // none: no cache file
  DocumentKind kind;
  // 0 where the file is accepted, otherwise the code ReadCacheFile is expected to return.
  int result;
};

TEST_F(CacheFileTest, RejectsEveryUnusableFile) {
  // Four text offsets, the last of them 30.
  const std::string textMap = Ints({0, 10, 20, 30});
  const std::string pdfMap = Ints({1, 0, 0, 1, 10, 0, 1, 20, 0, 1, 30, 30});
  // kNoUsableFile marks a file that is not one of this kind at all: a short header, a wrong
  // marker, the other kind, or a version above the reader's newest. kNoCacheVersion marks a file
  // that passes those checks but cannot be read: the oldest version above the version, no known
  // version in the range, or a body or map shorter than it claims. A PDF may still come in a
  // version-200 body.
  const RejectionCase cases[] = {
      {"no file", std::nullopt, DocumentKind::Text, kFileNotOpened},
      {"short header", Header(1, 200, 200, 0).substr(0, 55), DocumentKind::Text, kNoUsableFile},
      {"marker not 1", Header(2, 200, 200, 0) + Body200(4) + textMap, DocumentKind::Text, kNoUsableFile},
      {"PDF file for a text source", Header(1, 200, 200, 1) + Body200(4) + textMap, DocumentKind::Text, kNoUsableFile},
      {"text file for a PDF source", Header(1, 200, 200, 0) + Body200(12) + pdfMap, DocumentKind::Pdf, kNoUsableFile},
      {"version too new for text", Header(1, 200, 201, 0) + Body200(4) + textMap, DocumentKind::Text, kNoUsableFile},
      {"version too new for PDF", Header(1, 210, 211, 1) + Body210(12) + pdfMap, DocumentKind::Pdf, kNoUsableFile},
      {"version 210, oldest 211", Header(1, 211, 210, 1) + Body210(12) + pdfMap, DocumentKind::Pdf, kNoCacheVersion},
      {"version 200, oldest 201", Header(1, 201, 200, 0) + Body200(4) + textMap, DocumentKind::Text, kNoCacheVersion},
      {"no version between the two", Header(1, 205, 209, 1) + Body210(12) + pdfMap, DocumentKind::Pdf, kNoCacheVersion},
      {"short 200 body", Header(1, 200, 200, 0) + Body200(4).substr(0, 20), DocumentKind::Text, kNoCacheVersion},
      {"short 210 body", Header(1, 210, 210, 1) + Body210(12).substr(0, 100), DocumentKind::Pdf, kNoCacheVersion},
      {"short map", Header(1, 200, 200, 0) + Body200(5) + textMap, DocumentKind::Text, kNoCacheVersion},
      {"negative map length", Header(1, 200, 200, 0) + Body200(-1), DocumentKind::Text, kNoCacheVersion},
      {"short PDF map", Header(1, 210, 210, 1) + Body210(12) + pdfMap.substr(0, 20), DocumentKind::Pdf,
       kNoCacheVersion},
      {"text", Header(1, 200, 200, 0) + Body200(4) + textMap, DocumentKind::Text, 0},
      {"PDF", Header(1, 210, 210, 1) + Body210(12) + pdfMap, DocumentKind::Pdf, 0},
      {"PDF in version 200", Header(1, 200, 200, 1) + Body200(12) + pdfMap, DocumentKind::Pdf, 0},
  };
  const auto path = Folder() / "book.fpc";
  for (const RejectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The file left by the previous case is removed first, so that the "no file" case finds none.
    std::filesystem::remove(path);
    if (c.bytes) WriteFile("book.fpc", *c.bytes);
    CacheFileFields fields;
    CCacheOfPos map;
    std::int32_t version = 0;
    // The newest version the reader knows, chosen by the document kind.
    const std::int32_t newest = c.kind == DocumentKind::Pdf ? kCacheVersionPdf : kCacheVersionText;
    EXPECT_EQ(ReadCacheFile(path.u16string().c_str(), c.kind, newest, fields, map, version), c.result);
    if (c.result == 0) {
      EXPECT_EQ(fields.showPage, 0);
      EXPECT_EQ(fields.ignoreLineBreaks, 1);
      EXPECT_EQ(fields.currentPage, 2);
      EXPECT_EQ(fields.font.lfHeight, -20);
      EXPECT_EQ(fields.font.lfWeight, 700);
      EXPECT_EQ(map.EntryCount(), 4);
      // storage holds count integers, the entries flattened; the last one is 30 in both maps.
      EXPECT_EQ(map.storage[map.count - 1], 30);
    }
  }
}

// A rejected cache file leads to fresh pagination with the default options.
TEST_F(CacheFileTest, SourceGivenARejectedFilePaginatesAfresh) {
  for (const Format& format : Formats()) {
    SCOPED_TRACE(format.name);
    const auto document = format.write(*this);
    const bool pdf = format.kind == DocumentKind::Pdf;
    // A one-screen file of the other kind, which the reader refuses as unusable.
    const std::string otherKind = pdf ? Header(1, 200, 200, 0) + Body200(2) + Ints({0, 10})
                                      : Header(1, 210, 210, 1) + Body210(6) + Ints({1, 0, 0, 1, 10, 10});
    // A file of this kind whose oldest version is above its version.
    const std::string noVersion = pdf ? Header(1, 211, 210, 1) + Body210(6) + Ints({1, 0, 0, 1, 10, 10})
                                      : Header(1, 201, 200, 0) + Body200(2) + Ints({0, 10});
    for (const std::string& bytes : {otherKind, noVersion}) {
      // Overwrites the cache file beside the document before each open.
      std::ofstream(CachePathOf(document), std::ios::binary) << bytes;
      auto source = format.open(*this, document);
      ASSERT_TRUE(WaitForPagination());
      EXPECT_EQ(source->paginationStatus.load(), kPaginationComplete);
      // The defaults: screen 0, showPage 1, and line breaks ignored only for a PDF.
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
    // Paginates with the cache file turned off, only to get a correct map of this document.
    source.useCacheFile = false;
    Attach(&source);
    ASSERT_TRUE(WaitForPagination());
    // Entries are flattened to page, offset and own offset, the order of a PDF map in a file.
    for (const PageMapEntry& entry : Entries())
      integers.insert(integers.end(), {entry.page, entry.offset, entry.ownOffset});
  }
  std::string map;
  for (std::int32_t value : integers) map += Ints({value});
  const auto n = static_cast<std::int32_t>(integers.size());
  // The same map in a version-200 file of kind PDF, with the settings of Body200.
  WriteFile("book.pdf.fpc", Header(1, 200, 200, 1) + Body200(n) + map);

  // The map is used without a worker, and the file has already been rewritten once the constructor
  // returns.
  CFormat_PDF source(document.c_str(), View(), CMyString(), CMyString(), true);
  Attach(&source);
  EXPECT_EQ(source.paginationStatus.load(), kPaginationComplete);
  EXPECT_EQ(source.workerState.load(), kWorkerIdle);
  // n integers are n / 3 entries, which is one more than the number of screens.
  EXPECT_EQ(source.pageCount.load(), n / 3 - 1);
  EXPECT_EQ(source.currentPage, 2);
  EXPECT_EQ(source.font.lfHeight, -20);
  // A version-200 body keeps neither the quality nor italic, so these values do not come from the
  // file.
  EXPECT_EQ(source.font.lfQuality, 6);
  EXPECT_EQ(source.font.lfItalic, 0);

  const std::string bytes = ReadWhole(CachePathOf(document));
  // Rewritten as version 210, and with a fingerprint.
  EXPECT_EQ(bytes.substr(0, 16), Header(1, 210, 210, 1).substr(0, 16));
  EXPECT_EQ(FingerprintIn(bytes).format, kFingerprintFormat);
  // 164 bytes of header and version-210 body, then n integers of 4 bytes each, with no trailer.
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
    // The file left by the first, complete pagination.
    const std::string older = ReadWhole(CachePathOf(document));
    ASSERT_FALSE(older.empty());
    {
      auto source = format.open(*this, document);
      ASSERT_EQ(source->paginationStatus.load(), kPaginationComplete);
      // Moving the document makes the worker's reopen by path fail.
      std::filesystem::rename(document, document.string() + ".moved");
      // The font change starts a pagination that cannot finish.
      source->SetFont(MakeFont(u"DejaVu Serif", -26, FW_BOLD));
      ASSERT_TRUE(WaitForPagination());
      ASSERT_EQ(source->paginationStatus.load(), kPaginationFailed);
    }
    // The path of the cache file is still derived from the old document path, where the older file
    // must remain.
    EXPECT_EQ(ReadWhole(CachePathOf(document)), older);
  }
}

TEST_F(CacheFileTest, WritesThroughATemporaryFile) {
  const auto cache = Folder() / "book.txt.fpc";
  CCacheOfPos map;
  for (std::int32_t offset : {0, 50}) map.AddEntry(&offset);
  // showPage 1, ignoreLineBreaks 0, screen 0, height -14, no fingerprint, no encoding.
  const CacheFileFields fields{1, 0, 0, MakeFont(u"", -14), {}, {}};
  ASSERT_EQ(WriteCacheFile(cache.u16string().c_str(), kCacheVersionText, fields, map), 0);
  const std::string first = ReadWhole(cache);

  // The new file replaces the old one whole: a reader of the old file still reads it all.
  std::ifstream oldReader(cache, std::ios::binary);
  std::int32_t more = 90;
  map.AddEntry(&more);
  ASSERT_EQ(WriteCacheFile(cache.u16string().c_str(), kCacheVersionText, fields, map), 0);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(oldReader), std::istreambuf_iterator<char>()), first);
  // One more entry of a single integer adds 4 bytes.
  EXPECT_EQ(std::filesystem::file_size(cache), first.size() + 4);

  // A target that cannot be replaced is reported and leaves nothing behind.
  const auto folder = Folder() / "folder.fpc";
  std::filesystem::create_directory(folder);
  // A folder in the cache file's place cannot be replaced, so the write returns kFileNotOpened and
  // the folder stays.
  EXPECT_EQ(WriteCacheFile(folder.u16string().c_str(), kCacheVersionText, fields, map), kFileNotOpened);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  // No temporary file may be left in the folder after the failure.
  for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }
}

TEST(CacheFingerprintTest, FontDigestCountsEveryMemberAndTheFaceAsAName) {
  // The face has 11 characters, so unit 6 lies inside it and unit 11 is its terminator; writing X
  // there makes the name one character longer.
  const LOGFONTW base = MakeFont(u"DejaVu Sans", -20);
  const std::pair<const char*, std::function<void(LOGFONTW&)>> changes[] = {
      {"height", [](LOGFONTW& f) { ++f.lfHeight; }},
      {"width", [](LOGFONTW& f) { ++f.lfWidth; }},
      {"escapement", [](LOGFONTW& f) { ++f.lfEscapement; }},
      {"orientation", [](LOGFONTW& f) { ++f.lfOrientation; }},
      {"weight", [](LOGFONTW& f) { ++f.lfWeight; }},
      {"italic", [](LOGFONTW& f) { ++f.lfItalic; }},
      {"underline", [](LOGFONTW& f) { ++f.lfUnderline; }},
      {"strike-out", [](LOGFONTW& f) { ++f.lfStrikeOut; }},
      {"character set", [](LOGFONTW& f) { ++f.lfCharSet; }},
      {"output precision", [](LOGFONTW& f) { ++f.lfOutPrecision; }},
      {"clipping precision", [](LOGFONTW& f) { ++f.lfClipPrecision; }},
      {"quality", [](LOGFONTW& f) { ++f.lfQuality; }},
      {"pitch and family", [](LOGFONTW& f) { ++f.lfPitchAndFamily; }},
      {"face", [](LOGFONTW& f) { f.lfFaceName[6] = u'X'; }},
      {"longer face", [](LOGFONTW& f) { f.lfFaceName[11] = u'X'; }},
  };
  for (const auto& [name, change] : changes) {
    LOGFONTW changed = base;
    change(changed);
    EXPECT_NE(FontDigest(changed), FontDigest(base)) << name;
  }
  LOGFONTW afterTheName = base;
  // Unit 20 lies after the terminator, so changing it leaves the digest as it is.
  afterTheName.lfFaceName[20] = u'X';
  EXPECT_EQ(FontDigest(afterTheName), FontDigest(base)) << "units after the terminator are no part of the name";
}

// One change to a cache file that a source wrote, or to its document.
struct CacheEdit {
  // Starts from the fields as the source wrote them and read back.
  CacheFileFields fields;
  // The map as flat integers, entryWidth integers to an entry: 1 for a text, 3 for a PDF.
  std::vector<std::int32_t> map;
  int entryWidth = 1;
  std::optional<std::int32_t> oldest;  // header and body fields written in place of the true ones
  std::optional<std::int32_t> version;
  std::optional<std::int32_t> mapLength;
  std::string documentTail;    // appended to the document
  std::int64_t timeShift = 0;  // nanoseconds added to the document's modification time
};

// Used: the map is taken and no worker runs. Stale: the file parses and fits, but its fingerprint
// differs, so a fresh pagination keeps the stored options, font and place. Rejected: the file
// fails the checks and the source paginates with its defaults.
enum class Outcome { Used, Stale, Rejected };
// Bit flags for the kinds of document a case applies to.
enum Kinds { kTextOnly = 1, kPdfOnly = 2, kBothKinds = 3 };

struct CacheCase {
  const char* name;
  int kinds;
  Outcome outcome;
  std::function<void(CacheEdit&)> edit;
};

const CacheCase kCacheCases[] = {
    {"as written", kBothKinds, Outcome::Used, [](CacheEdit&) {}},
    {"no fingerprint", kBothKinds, Outcome::Used, [](CacheEdit& e) { e.fields.fingerprint = {}; }},
    {"oldest version INT_MIN", kBothKinds, Outcome::Used, [](CacheEdit& e) { e.oldest = INT_MIN; }},
    {"document grew", kBothKinds, Outcome::Stale, [](CacheEdit& e) { e.documentTail = "\n% One line more.\n"; }},
    {"document modified", kBothKinds, Outcome::Stale, [](CacheEdit& e) { e.timeShift = 1'000'000'000; }},
    {"screen width", kBothKinds, Outcome::Stale, [](CacheEdit& e) { ++e.fields.fingerprint.screenWidth; }},
    {"client height", kBothKinds, Outcome::Stale, [](CacheEdit& e) { ++e.fields.fingerprint.clientHeight; }},
    {"lines per screen", kBothKinds, Outcome::Stale, [](CacheEdit& e) { ++e.fields.fingerprint.linesPerScreen; }},
    {"font digest", kBothKinds, Outcome::Stale, [](CacheEdit& e) { e.fields.fingerprint.fontDigest ^= 1; }},
    {"fingerprint of another format", kBothKinds, Outcome::Stale,
     [](CacheEdit& e) { e.fields.fingerprint.format = kFingerprintFormat + 1; }},
    // A map made before line ends could join lines forms other screens.
    {"fingerprint of the line rules before", kBothKinds, Outcome::Stale,
     [](CacheEdit& e) { e.fields.fingerprint.format = kLineRulesVersion - 1; }},
    // A PDF map made before pages without text read as notes counts other page texts.
    {"fingerprint of the page texts before", kBothKinds, Outcome::Stale,
     [](CacheEdit& e) { e.fields.fingerprint.format = kLineRulesVersion + kPdfPageTextVersion - 1; }},
    {"oldest version INT_MIN, no version known", kBothKinds, Outcome::Rejected,
     [](CacheEdit& e) {
       // INT_MIN as the oldest version is accepted while the version is a known one; with version
       // 199 no known version lies in the range.
       e.oldest = INT_MIN;
       e.version = 199;
     }},
    {"map length 0x7fffffff", kBothKinds, Outcome::Rejected, [](CacheEdit& e) { e.mapLength = INT_MAX; }},
    {"map length beyond the file", kBothKinds, Outcome::Rejected,
     [](CacheEdit& e) { e.mapLength = static_cast<std::int32_t>(e.map.size()) + 3; }},
    {"no entry", kBothKinds, Outcome::Rejected,
     [](CacheEdit& e) {
       // currentPage is set to 0 so that the empty map is the only fault.
       e.map.clear();
       e.fields.currentPage = 0;
     }},
    {"one entry", kBothKinds, Outcome::Rejected,
     [](CacheEdit& e) {
       // Keeps the integers of the first entry alone; one entry bounds no screen.
       e.map.resize(static_cast<std::size_t>(e.entryWidth));
       e.fields.currentPage = 0;
     }},
    {"map not starting at 0", kBothKinds, Outcome::Rejected,
     [](CacheEdit& e) { e.map[e.entryWidth == 3 ? 1 : 0] = 1; }},
    {"descending map", kBothKinds, Outcome::Rejected,
     [](CacheEdit& e) {
       // Swaps the second and third entries, so the map runs downward.
       const auto second = e.map.begin() + e.entryWidth;
       std::swap_ranges(second, second + e.entryWidth, second + e.entryWidth);
     }},
    {"current screen past the last", kBothKinds, Outcome::Rejected,
     [](CacheEdit& e) { e.fields.currentPage = static_cast<std::int32_t>(e.map.size()) / e.entryWidth - 1; }},
    {"current screen negative", kBothKinds, Outcome::Rejected, [](CacheEdit& e) { e.fields.currentPage = -1; }},
    {"map not ending at the file size", kTextOnly, Outcome::Rejected, [](CacheEdit& e) { --e.map.back(); }},
    {"no fingerprint, document grew", kTextOnly, Outcome::Rejected,
     [](CacheEdit& e) {
       // Without a fingerprint, the grown text no longer ends at the map's last offset; that end
       // check is made only for a text.
       e.fields.fingerprint = {};
       e.documentTail = "One line more.\n";
     }},
    {"page beyond the page count", kPdfOnly, Outcome::Rejected,
     [](CacheEdit& e) { e.map[e.map.size() - 3] = 2'000'000'000; }},
    {"map length not a multiple of 3", kPdfOnly, Outcome::Rejected, [](CacheEdit& e) { e.map.pop_back(); }},
};

void SetModificationTime(const std::filesystem::path& path, std::int64_t nanoseconds) {
  // UTIME_OMIT leaves the access time as it is; the modification time is split into seconds and
  // the nanoseconds left over.
  const timespec times[2] = {{0, UTIME_OMIT}, {nanoseconds / 1'000'000'000, nanoseconds % 1'000'000'000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The bytes of a cache file after an edit.
std::string EditedCacheFile(DocumentKind kind, std::int32_t version, const CacheEdit& edit) {
  CCacheOfPos map;
  // Layout 1 gives entries three integers wide, as for a PDF.
  map.layout = kind == DocumentKind::Pdf ? 1 : 0;
  // Allocate sizes the storage for the flat integers, which are copied in next.
  EXPECT_EQ(map.Allocate(static_cast<int>(edit.map.size())), 0);
  std::copy(edit.map.begin(), edit.map.end(), map.storage);
  // The true bytes are built first and single fields overwritten afterwards, so a case can put
  // values into the file that BuildCacheFile would not write.
  const std::vector<BYTE> built = BuildCacheFile(kind, version, edit.fields, map);
  std::string bytes(built.begin(), built.end());
  const auto patch = [&bytes](std::size_t at, std::optional<std::int32_t> value) {
    if (value) bytes.replace(at, 4, Ints({*value}));
  };
  patch(4, edit.oldest);
  patch(8, edit.version);
  // The map length is the fourth integer of a version-210 body, at 68, or the seventh of a
  // version-200 body, at 80.
  patch(version == kCacheVersionPdf ? 68 : 80, edit.mapLength);
  return bytes;
}

// Each cache file opens at once: a file that fits the document, the screen and the font as they
// are is used as it is; one whose fingerprint tells of another document, screen or font gives its
// options, font and reading place to a fresh pagination; one that breaks a rule is not used at all.
TEST_F(CacheFileTest, EveryCacheFileOpensAtOnceAndOnlyAFittingMapIsUsed) {
  for (const Format& format : Formats()) {
    SCOPED_TRACE(format.name);
    const bool pdf = format.kind == DocumentKind::Pdf;
    const auto document = format.write(*this);
    // The source's own file, for options that differ from the defaults.
    std::vector<PageMapEntry> entries;
    {
      auto source = format.open(*this, document);
      ASSERT_TRUE(WaitForPagination());
      // Each option change paginates again and is waited for, so the stored map is complete and
      // every option differs from the defaults that rejected files must fall back to.
      source->SetFont(format.font);
      ASSERT_TRUE(WaitForPagination());
      source->ToggleShowPage();
      ASSERT_TRUE(WaitForPagination());
      // Flips the default: afterwards a text ignores line breaks and a PDF keeps them.
      ASSERT_EQ(source->SetIgnoreLineBreaks(pdf ? 0 : 1), 1);
      ASSERT_TRUE(WaitForPagination());
      ASSERT_GT(source->pageCount.load(), 3);
      source->currentPage = 2;
      entries = Entries();
    }
    const std::string documentBytes = ReadWhole(document);
    const std::optional<DocumentFacts> written = ReadDocumentFacts(document.c_str());
    ASSERT_TRUE(written);
    CacheFileFields fields;
    CCacheOfPos map;
    std::int32_t version = 0;
    const std::int32_t newest = pdf ? kCacheVersionPdf : kCacheVersionText;
    // The file as the source wrote it is read once here and serves as the base that every case
    // edits.
    ASSERT_EQ(ReadCacheFile(CachePathOf(document).u16string().c_str(), format.kind, newest, fields, map, version), 0);

    for (const CacheCase& c : kCacheCases) {
      // Cases meant only for the other kind are skipped.
      if ((c.kinds & (pdf ? kPdfOnly : kTextOnly)) == 0) continue;
      SCOPED_TRACE(c.name);
      CacheEdit edit;
      edit.fields = fields;
      edit.map.assign(map.storage, map.storage + map.count);
      edit.entryWidth = map.EntryWidth();
      c.edit(edit);
      // The document is written back whole, with this case's tail, so that the edits of earlier
      // cases do not add up.
      std::ofstream(document, std::ios::binary) << documentBytes + edit.documentTail;
      // Rewriting the document changed its modification time; it is set back to the written time
      // plus this case's shift.
      ASSERT_NO_FATAL_FAILURE(SetModificationTime(document, written->time + edit.timeShift));
      WriteFile(CachePathOf(document).filename().string(), EditedCacheFile(format.kind, version, edit));

      const std::optional<DocumentFacts> now = ReadDocumentFacts(document.c_str());
      ASSERT_TRUE(now);
      CacheFileFields read;
      CCacheOfPos readMap;
      std::int32_t readVersion = 0;
      int code =
          ReadCacheFile(CachePathOf(document).u16string().c_str(), format.kind, newest, read, readMap, readVersion);
      // Only the structural checks run here: a stale fingerprint still passes, so Used and Stale
      // cases both expect 0 and only Rejected cases expect kNoCacheVersion.
      if (code == 0) code = CheckMapFitsDocument(format.kind, read, readMap, CacheDocument{now->size, now->time, 3});
      EXPECT_EQ(code, c.outcome == Outcome::Rejected ? kNoCacheVersion : 0);

      const int doneBefore = DoneMessages();
      auto source = format.open(*this, document);
      if (c.outcome == Outcome::Used) {
        headless::PumpUntilIdle();
        EXPECT_EQ(DoneMessages(), doneBefore) << "no worker ran";
      } else {
        ASSERT_TRUE(WaitForPagination());
        EXPECT_GT(DoneMessages(), doneBefore) << "paginated afresh";
      }
      EXPECT_EQ(source->paginationStatus.load(), kPaginationComplete);
      // A rejected file gives up its options as well; a stale one keeps its options, font and
      // reading place through the new pagination.
      if (c.outcome == Outcome::Rejected) {
        LOGFONTW defaultFont{};
        GetDefaultLogFont(&defaultFont);
        EXPECT_EQ(source->currentPage, 0);
        EXPECT_EQ(source->showPage, 1);
        EXPECT_EQ(source->ignoreLineBreaks, pdf ? 1 : 0);
        EXPECT_EQ(source->font.lfHeight, defaultFont.lfHeight);
      } else {
        EXPECT_EQ(source->currentPage, 2) << "the stored reading place";
        EXPECT_EQ(source->showPage, 0);
        EXPECT_EQ(source->ignoreLineBreaks, pdf ? 0 : 1);
        EXPECT_EQ(FontDigest(source->font), FontDigest(format.font));
      }
      if (c.outcome == Outcome::Used) {
        // Only a used map comes back whole, with as many entries as the one the source wrote.
        EXPECT_EQ(Entries().size(), entries.size());
      }
    }
  }
}

// The body of version 200 keeps no face: a file of an older writer, without the font trailer, gives
// a plain text read in another face the default face at its size, paginated again with it, at the
// screen that holds the place where the reader was.
TEST_F(CacheFileTest, TextOfAnOlderFileInAFaceItCannotKeepIsPaginatedAgainAtItsPlace) {
  const auto document = WriteFile("book.txt", TextDocument());
  std::int32_t place = 0;
  {
    CFormat_TXT source(View());
    Attach(&source);
    ASSERT_EQ(source.Open(CMyString(document.c_str())), 0);
    source.SetFont(MakeFont(u"DejaVu Serif", -26, FW_BOLD));
    ASSERT_TRUE(WaitForPagination());
    ASSERT_GT(source.pageCount.load(), 6);
    source.currentPage = 5;
    // The start of screen 5, kept so that the new current screen can be checked against it.
    place = Entries()[5].page;
  }
  const std::string written = ReadWhole(CachePathOf(document));
  // Byte 80 holds the map length of a version-200 body, and the map starts at 84, so this is where
  // the trailers begin.
  const auto mapEnd = static_cast<std::size_t>(84 + 4 * IntAt(written, 80));
  ASSERT_GT(written.size(), mapEnd);
  // The trailers are cut off, which leaves the file as a writer without them would have left it.
  WriteFile(CachePathOf(document).filename().string(), written.substr(0, mapEnd));
  const int doneBefore = DoneMessages();
  CFormat_TXT source(View());
  Attach(&source);
  ASSERT_EQ(source.Open(CMyString(document.c_str())), 0);
  ASSERT_TRUE(WaitForPagination());
  EXPECT_GT(DoneMessages(), doneBefore) << "paginated afresh";
  EXPECT_EQ(source.font.lfFaceName[0], u'\0') << "the default face";
  // Height and weight come from the body; the face, lost with the trailer, is the default one.
  EXPECT_EQ(source.font.lfHeight, -26);
  EXPECT_EQ(source.font.lfWeight, FW_BOLD);
  EXPECT_EQ(source.font.lfQuality, 6) << "ClearType, as the default font has it";
  const std::vector<PageMapEntry> map = Entries();
  // The new current screen must hold the old place: it starts at or before it, and the next screen
  // starts after it.
  const auto screen = static_cast<std::size_t>(source.currentPage);
  ASSERT_LT(screen + 1, map.size());
  EXPECT_LE(map[screen].page, place);
  EXPECT_GT(map[screen + 1].page, place);
  // Screens after the re-pagination still cover the text, with nothing lost or doubled.
  EXPECT_EQ(ReadAllScreens().text, TextDocument()) << "every character on a screen that shows it";
}

// Where nothing can be written beside a document, its cache file goes to the user's cache folder
// and is read from there; once the place beside the document takes it again, that copy goes.
TEST_F(CacheFileTest, CacheFolderKeepsTheFileWhereNothingCanBeWrittenBesideTheDocument) {
  struct Place {
    const char* name;
    // Writes the document where its cache file cannot be written beside it.
    std::function<std::filesystem::path()> prepare;
    // Whether even a user whom permissions do not stop is refused there.
    bool refusesEveryone;
    // Lets the place beside the document take a file again; none where nothing can.
    std::function<void(const std::filesystem::path&)> release;
  };
  const Place places[] = {
      {"read-only cache file beside it",
       [this] {
         const auto document = WriteFile("locked.txt", TextDocument());
         {
           CFormat_TXT source(View());
           Attach(&source);
           EXPECT_EQ(source.Open(CMyString(document.c_str())), 0);
           EXPECT_TRUE(WaitForPagination());
         }
         // A read-only cache file beside the document refuses every writer, so the close has to
         // use the cache folder.
         EXPECT_TRUE(SetFileAttributesW(CachePathOf(document).u16string().c_str(), FILE_ATTRIBUTE_READONLY));
         return document;
       },
       true,
       [](const std::filesystem::path& document) {
         SetFileAttributesW(CachePathOf(document).u16string().c_str(), FILE_ATTRIBUTE_NORMAL);
       }},
      {"name too long for a cache file beside it",
       [this] { return WriteFile(std::string(247, 'n') + ".txt", TextDocument()); }, true, nullptr},
      {"read-only folder",
       [this] {
         std::filesystem::create_directory(Folder() / "shelf");
         const auto document = WriteFile("shelf/book.txt", TextDocument());
         // Only the owner's write bit is removed, so a user whom permissions do not stop, such as
         // root, can still write there; hence refusesEveryone is false.
         std::filesystem::permissions(Folder() / "shelf", std::filesystem::perms::owner_write,
                                      std::filesystem::perm_options::remove);
         return document;
       },
       false,
       [](const std::filesystem::path& document) {
         std::filesystem::permissions(document.parent_path(), std::filesystem::perms::owner_write,
                                      std::filesystem::perm_options::add);
       }},
  };
  for (const Place& place : places) {
    SCOPED_TRACE(place.name);
    const auto document = place.prepare();
    // Empty where no file lay beside the document before.
    const std::string besideBefore = ReadWhole(CachePathOf(document));
    {
      CFormat_TXT source(View());
      Attach(&source);
      ASSERT_EQ(source.Open(CMyString(document.c_str())), 0);
      ASSERT_TRUE(WaitForPagination());
      ASSERT_GT(source.pageCount.load(), 4);
      source.currentPage = 4;
    }
    // The path of the document's cache file inside the cache folder.
    const std::optional<std::u16string> fallback = FallbackCachePath(document.c_str());
    ASSERT_TRUE(fallback);
    const std::filesystem::path copy(*fallback);
    // Root can write beside a document in the read-only folder, so there these checks are skipped
    // for root.
    if (place.refusesEveryone || geteuid() != 0) {
      EXPECT_EQ(ReadWhole(CachePathOf(document)), besideBefore) << "nothing written beside the document";
      EXPECT_TRUE(std::filesystem::is_regular_file(copy));
      EXPECT_EQ(copy.parent_path(), CacheFolder());
      // The fallback name has 16 characters and then a dash.
      EXPECT_EQ(copy.filename().string().substr(16, 1), "-");
      // The cache folder is created with access for its owner only.
      EXPECT_EQ(std::filesystem::status(CacheFolder()).permissions() & std::filesystem::perms::all,
                std::filesystem::perms::owner_all);
    }

    const int doneBefore = DoneMessages();
    {
      CFormat_TXT source(View());
      Attach(&source);
      ASSERT_EQ(source.Open(CMyString(document.c_str())), 0);
      headless::PumpUntilIdle();
      EXPECT_EQ(DoneMessages(), doneBefore) << "no worker ran";
      EXPECT_EQ(source.paginationStatus.load(), kPaginationComplete);
      EXPECT_EQ(source.currentPage, 4);
      // Releasing inside the block lets this source's close write beside the document again.
      if (place.release) place.release(document);
    }
    if (place.release) {
      EXPECT_TRUE(std::filesystem::exists(CachePathOf(document)));
      EXPECT_FALSE(std::filesystem::exists(copy)) << "the copy in the cache folder is outdated";
    }
  }
}

TEST_F(CacheFileTest, OnlyARegularFileGetsACacheFile) {
  const auto regular = WriteFile("book.txt", TextDocument());
  // A named pipe, next to links to two devices and a folder, none of which is a regular file.
  ASSERT_EQ(::mkfifo((Folder() / "pipe.txt").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/null", Folder() / "null.txt");
  std::filesystem::create_symlink("/dev/zero", Folder() / "zero.txt");
  std::filesystem::create_directory(Folder() / "folder.txt");
  struct Facts {
    const char* name;
    bool found;
    bool regular;
  };
  const Facts facts[] = {
      {"book.txt", true, true},  {"pipe.txt", true, false},   {"null.txt", true, false},
      {"zero.txt", true, false}, {"folder.txt", true, false}, {"missing.txt", false, false},
  };
  for (const Facts& f : facts) {
    SCOPED_TRACE(f.name);
    const std::optional<DocumentFacts> read = ReadDocumentFacts((Folder() / f.name).c_str());
    ASSERT_EQ(read.has_value(), f.found);
    if (read) {
      EXPECT_EQ(read->regular, f.regular);
    }
  }
  // For a regular file, size is the number of its bytes.
  EXPECT_EQ(ReadDocumentFacts(regular.c_str())->size, static_cast<std::int64_t>(TextDocument().size()));

  // Devices opened as plain text paginate and close without leaving a cache file anywhere.
  for (const char* device : {"null.txt", "zero.txt"}) {
    SCOPED_TRACE(device);
    {
      CFormat_TXT source(View());
      Attach(&source);
      ASSERT_EQ(source.Open(CMyString((Folder() / device).c_str())), 0);
      ASSERT_TRUE(WaitForPagination());
      EXPECT_EQ(source.paginationStatus.load(), kPaginationComplete);
    }
    // No file appears beside the link, and the cache folder is never created.
    EXPECT_FALSE(std::filesystem::exists(Folder() / (std::string(device) + ".fpc")));
  }
  EXPECT_FALSE(std::filesystem::exists(CacheFolder()));
}

TEST_F(CacheFileTest, ADocumentDeletedWhileOpenLeavesNoCacheFile) {
  for (const Format& format : Formats()) {
    SCOPED_TRACE(format.name);
    const auto document = format.write(*this);
    {
      auto source = format.open(*this, document);
      ASSERT_TRUE(WaitForPagination());
      // The document goes while the source is open, and the source's close then writes no cache
      // file anywhere.
      std::filesystem::remove(document);
    }
    EXPECT_FALSE(std::filesystem::exists(CachePathOf(document)));
    EXPECT_FALSE(std::filesystem::exists(CacheFolder()));
  }
}

// The fuzz target's seeds are files that the parser takes whole, so fuzzing starts from the
// accepted paths rather than from refusals.
// A place file holds the reading place of a pagination that did not finish: one entry, which
// readers of versions 200 and 210 never see.
TEST(CachePlaceFileTest, HoldsOnePlaceAndOlderReadersRefuseIt) {
  // Builds a file at a place version from the given integers, one entry per EntryWidth of them.
  const auto build = [](DocumentKind kind, std::vector<std::int32_t> entries) {
    CCacheOfPos map;
    map.layout = kind == DocumentKind::Pdf ? 1 : 0;
    for (std::size_t i = 0; i < entries.size(); i += static_cast<std::size_t>(map.EntryWidth())) {
      map.AddEntry(entries.data() + i);
    }
    CacheFileFields fields;
    fields.font.lfHeight = -17;
    const std::int32_t version = kind == DocumentKind::Pdf ? kCacheVersionPdfPlace : kCacheVersionTextPlace;
    return BuildCacheFile(kind, version, fields, map);
  };
  // A text place is one offset; a PDF place is one page, offset and own offset. Two entries, a
  // negative offset or page 0 are refused.
  const struct {
    const char* name;
    DocumentKind kind;
    std::vector<std::int32_t> entries;
    std::int32_t newest;
    int result;
  } cases[] = {
      {"text place", DocumentKind::Text, {4096}, kCacheVersionTextPlace, 0},
      {"PDF place", DocumentKind::Pdf, {3, 120, 0}, kCacheVersionPdfPlace, 0},
      {"read as version 200", DocumentKind::Text, {4096}, kCacheVersionText, kNoUsableFile},
      {"read as version 210", DocumentKind::Pdf, {3, 120, 0}, kCacheVersionPdf, kNoUsableFile},
      {"two entries", DocumentKind::Text, {0, 4096}, kCacheVersionTextPlace, kNoCacheVersion},
      {"negative offset", DocumentKind::Text, {-5}, kCacheVersionTextPlace, kNoCacheVersion},
      {"PDF page 0", DocumentKind::Pdf, {0, 120, 0}, kCacheVersionPdfPlace, kNoCacheVersion},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<BYTE> bytes = build(c.kind, c.entries);
    CacheFileFields fields;
    CCacheOfPos map;
    std::int32_t version = 0;
    // Read with 200 or 210 as the newest version, the newer place file is refused as unusable.
    ASSERT_EQ(ParseCacheFile(bytes, c.kind, c.newest, fields, map, version), c.result);
    if (c.result != 0) continue;
    // An accepted place file keeps the current screen 0, the font height and its single entry.
    EXPECT_TRUE(IsPlaceVersion(version));
    EXPECT_EQ(fields.currentPage, 0);
    EXPECT_EQ(fields.font.lfHeight, -17);
    EXPECT_EQ(std::vector<std::int32_t>(map.storage, map.storage + map.count), c.entries);
  }
}

TEST(CacheSeedCorpusTest, EverySeedIsACacheFileThatLoads) {
  struct Seed {
    const char* name;
    DocumentKind kind;
    std::int32_t version;
    bool fingerprint;
  };
  const Seed seeds[] = {
      {"text-200.fpc", DocumentKind::Text, kCacheVersionText, true},
      {"text-200-no-fingerprint.fpc", DocumentKind::Text, kCacheVersionText, false},
      {"text-200-empty.fpc", DocumentKind::Text, kCacheVersionText, true},
      {"text-200-font.fpc", DocumentKind::Text, kCacheVersionText, true},
      {"text-200-no-trailer.fpc", DocumentKind::Text, kCacheVersionText, true},
      {"pdf-210.fpc", DocumentKind::Pdf, kCacheVersionPdf, true},
      {"pdf-210-no-fingerprint.fpc", DocumentKind::Pdf, kCacheVersionPdf, false},
      {"pdf-200.fpc", DocumentKind::Pdf, kCacheVersionText, false},
      {"text-201-place.fpc", DocumentKind::Text, kCacheVersionTextPlace, true},
      {"pdf-211-place.fpc", DocumentKind::Pdf, kCacheVersionPdfPlace, true},
  };
  for (const Seed& seed : seeds) {
    SCOPED_TRACE(seed.name);
    // The seed files are read from the folder named by FOLIAN_SEED_CORPUS.
    const std::string bytes = ReadWhole(std::filesystem::path(FOLIAN_SEED_CORPUS) / seed.name);
    CacheFileFields fields;
    CCacheOfPos map;
    std::int32_t version = 0;
    // The place versions are passed as the newest, so that seeds of every version load.
    const std::int32_t newest = seed.kind == DocumentKind::Pdf ? kCacheVersionPdfPlace : kCacheVersionTextPlace;
    ASSERT_EQ(ParseCacheFile(std::span(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()), seed.kind, newest,
                             fields, map, version),
              0);
    EXPECT_EQ(version, seed.version);
    // Seeds are marked by whether they carry a fingerprint, so both paths are covered.
    EXPECT_EQ(!fields.fingerprint.IsNone(), seed.fingerprint);
  }
}

}  // namespace
