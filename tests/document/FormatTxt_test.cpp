#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <tuple>

#include "document/FormatTxt.h"
#include "document/SourceFixture.h"
#include "layout/LineFitting.h"
#include "platform/codepage.h"
#include "support/EncodedText.h"

namespace {

using namespace std::string_literals;

constexpr int kChunkBytes = 8191;
const LOGFONTW kSans14 = MakeFont(u"DejaVu Sans", -14);

// Paragraphs ended by CR LF with the shapes that line fitting meets: short lines such as page
// numbers, blank lines, tabs, a word longer than any line, and characters of two, three and four
// bytes.
std::string MixedText(int paragraphs) {
  std::string text;
  for (int i = 0; i < paragraphs; ++i) {
    text += "Paragraph " + std::to_string(i) +
            " tells of a reader who kept turning the pages of a long book,\tline after line, until the candle "
            "burned down.\r\n";
    if (i % 5 == 0) text += std::to_string(i % 100) + "\r\n\r\n";
    if (i % 7 == 0)
      text +=
          "Caf\xC3\xA9 cr\xC3\xA8me, 3 \xE2\x82\xAC the cup; a clef \xF0\x9D\x84\x9E sings \xE2\x80\x94 "
          "na\xC3\xAFve.\n";
    if (i % 11 == 0) text += std::string(150, 'l') + " end\r\n";
    // Old Mac line ends, NUL bytes, and lines that wrap to leave one or two characters at their
    // end (their lengths run through several widths of a screen).
    if (i % 3 == 0) text += "Old Mac text\rends its lines\rwith carriage returns.\r";
    if (i % 4 == 0) text += "a NUL\0 inside, and two\0\0 more"s + "\n";
    text += std::string(static_cast<std::size_t>(i * 3), 'w') + " erat " + (i % 2 == 0 ? "in" : "a") + "\n";
  }
  return text;
}

// Lines of words cut to exactly `size` bytes, so the last line is cut short.
std::string Sized(std::size_t size, const char* lineEnd = "\n") {
  std::string text;
  for (int i = 0; text.size() < size; ++i) {
    text += "The quick brown fox " + std::to_string(i) + " jumps over the lazy dog" + lineEnd;
  }
  text.resize(size);
  return text;
}

// ASCII lines up to byte `at`, then `character` inside a word, then lines of multi-byte words.
std::string Straddling(const std::string& character, std::size_t at) {
  std::string text = Sized(at) + character + "x ";
  while (text.size() < 2 * kChunkBytes) text += "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC na\xC3\xAFve \xF0\x9D\x84\x9E clef.\n";
  return text;
}

// Bytes taken by the first `characters` UTF-8 characters of text from `from`.
std::size_t Utf8Bytes(const std::string& text, std::size_t from, int characters) {
  std::size_t at = from;
  for (int seen = 0; at < text.size(); ++at) {
    const bool lead = (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
    if (lead && seen++ == characters) break;
  }
  return at - from;
}

class FormatTxtTest : public SourceTest {
 protected:
  // Opens `bytes` as a plain-text document, without cache files, and attaches the source.
  std::unique_ptr<CFormat_TXT> OpenText(const std::string& bytes) {
    path_ = WriteFile("book.txt", bytes);
    auto source = std::make_unique<CFormat_TXT>(View());
    source->useCacheFile = false;
    Attach(source.get());
    EXPECT_EQ(source->Open(CMyString(path_.c_str())), 0);
    return source;
  }

  std::vector<std::int32_t> TextMap() {
    std::vector<std::int32_t> map;
    for (const PageMapEntry& entry : Entries()) map.push_back(entry.page);
    return map;
  }

  // Screen starts found by fitting the whole text at once with the layout's rule: what the
  // chunked pagination must find, wherever its chunks end.
  std::vector<std::int32_t> WholeTextStarts(const CFormat_TXT& source, const std::string& text) {
    HDC dc = GetDC(View());
    HGDIOBJ previous = SelectObject(dc, source.fontHandle);
    const std::u16string wide = AnsiToWide(text);
    ScreenLineCounter counter(source.linesPerScreen);
    std::vector<std::int32_t> starts{0};
    std::size_t widePos = 0;
    std::size_t bytePos = 0;
    bool atLineStart = true;
    bool lineSinceStart = true;
    while (widePos < wide.size()) {
      const LineFit line = FitLine(dc, wide.data() + widePos, static_cast<int>(wide.size() - widePos),
                                   AvailableLineWidth(), source.ignoreLineBreaks != 0, atLineStart);
      bytePos += static_cast<std::size_t>(WideCountToByteCount(std::string_view(text).substr(bytePos), line.consumed));
      widePos += static_cast<std::size_t>(line.consumed);
      atLineStart = line.endsLine;
      if (!line.makesLine) continue;
      lineSinceStart = true;
      if (counter.CountLine()) {
        starts.push_back(static_cast<std::int32_t>(bytePos));
        lineSinceStart = false;
      }
    }
    // The document ends on the last screen that shows a line.
    if (!lineSinceStart && starts.size() > 1) starts.pop_back();
    starts.push_back(static_cast<std::int32_t>(text.size()));
    SelectObject(dc, previous);
    ReleaseDC(View(), dc);
    return starts;
  }

  std::filesystem::path path_;
};

using TextSettings = ReadingSettings;

class TextSettingsTest : public FormatTxtTest, public ::testing::WithParamInterface<TextSettings> {};

TEST_P(TextSettingsTest, EveryScreenLaysOutWithinItsLinesAndTheScreensGiveBackTheText) {
  const auto& [font, ignoreLineBreaks, showPage] = GetParam();
  const std::string text = MixedText(70);
  auto source = OpenText(text);
  source->SetFont(MakeFont(font.face, font.height, font.weight));
  source->SetIgnoreLineBreaks(ignoreLineBreaks ? 1 : 0);
  if (!showPage) source->ToggleShowPage();
  ASSERT_TRUE(WaitForPagination());
  ASSERT_EQ(source->paginationStatus.load(), kPaginationComplete);
  ASSERT_EQ(source->showPage, showPage ? 1 : 0);
  ASSERT_GT(source->pageCount.load(), 1);

  const ScreensRead read = ReadAllScreens();
  EXPECT_EQ(read.text, text);
  EXPECT_EQ(ComparableShown(read.shown, ignoreLineBreaks),
            ComparableShown(VisibleText(AnsiToWide(text), ignoreLineBreaks), ignoreLineBreaks));
  EXPECT_LE(read.longestLine, MaxLineCharacters);
  if (font.height == -4) {
    EXPECT_GE(read.longestLine, MaxFitCharacters) << "the cap binds on the long word";
  }
}

INSTANTIATE_TEST_SUITE_P(FontsAndOptions, TextSettingsTest,
                         ::testing::Combine(::testing::ValuesIn(kSettingsFonts), ::testing::Bool(), ::testing::Bool()),
                         ReadingSettingsName);

struct ChunkCase {
  const char* name;
  std::string text;
  int ignoreLineBreaks;
  std::size_t straddleAt;  // a character that begins here runs over the first chunk's end; 0: none
};

TEST_F(FormatTxtTest, ScreenStartsDoNotDependOnWhereChunksEnd) {
  const ChunkCase cases[] = {
      {"8191 bytes, one chunk", Sized(8191), 0, 0},
      {"8192 bytes, a carried line and one byte", Sized(8192), 0, 0},
      {"8192 bytes, line breaks ignored", Sized(8192), 1, 0},
      {"CR LF kept", Sized(3 * kChunkBytes, "\r\n"), 0, 0},
      {"CR LF ignored", Sized(3 * kChunkBytes, "\r\n"), 1, 0},
      {"two-byte character over the chunk end", Straddling("\xC3\xA9", 8190), 0, 8190},
      {"three-byte character, two bytes before", Straddling("\xE2\x82\xAC", 8189), 0, 8189},
      {"three-byte character, one byte before", Straddling("\xE2\x82\xAC", 8190), 1, 8190},
      {"four-byte character", Straddling("\xF0\x9D\x84\x9E", 8188), 0, 8188},
      {"words longer than a line", Sized(kChunkBytes) + std::string(3000, 'm') + " " + std::string(3000, 'W'), 0, 0},
      {"a long word of four-byte characters",
       "clef " +
           [] {
             std::string word;
             for (int i = 0; i < 150; ++i) word += "\xF0\x9D\x84\x9E";
             return word;
           }() +
           " sings\n",
       0, 0},
  };
  for (const ChunkCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.straddleAt != 0) {
      ASSERT_LT(c.straddleAt, static_cast<std::size_t>(kChunkBytes));
      ASSERT_EQ(static_cast<unsigned char>(c.text[kChunkBytes]) & 0xC0, 0x80)
          << "a continuation byte follows the chunk";
    }
    auto source = OpenText(c.text);
    source->SetFont(kSans14);
    source->SetIgnoreLineBreaks(c.ignoreLineBreaks);
    ASSERT_TRUE(WaitForPagination());
    ASSERT_EQ(source->paginationStatus.load(), kPaginationComplete);
    EXPECT_EQ(TextMap(), WholeTextStarts(*source, c.text));
    EXPECT_EQ(ReadAllScreens().text, c.text);
  }
}

// The pagination decodes each chunk once and takes the bytes of each line from a table of the
// chunk: its screen starts must be those that the rule gives on the whole text with the bytes
// counted by WideCountToByteCount, for text of characters of one to four bytes, stray bytes
// (continuation bytes alone, truncated and overlong sequences) and words longer than a line.
TEST_F(FormatTxtTest, ScreenStartsFollowTheBytesOfMultiByteAndStrayCharacters) {
  const std::string pieces[] = {"word ",
                                "m\xC3\xA9tro ",
                                "\xE2\x82\xAC, ",
                                "\xF0\x9D\x84\x9E ",
                                "\x80",
                                "\xE9t\xE9 ",
                                "\xE2\x82 ",
                                "\xC0\xAF",
                                "\xFF\xFE ",
                                "\r\n",
                                "\n7\n",
                                "\r",
                                "\t",
                                std::string(120, 'l') + " "};
  std::mt19937 random(17);
  std::string text;
  while (text.size() < 3 * kChunkBytes) text += pieces[random() % std::size(pieces)];
  for (int ignoreLineBreaks : {0, 1}) {
    SCOPED_TRACE(ignoreLineBreaks);
    auto source = OpenText(text);
    source->SetFont(kSans14);
    source->SetIgnoreLineBreaks(ignoreLineBreaks);
    ASSERT_TRUE(WaitForPagination());
    ASSERT_EQ(source->paginationStatus.load(), kPaginationComplete);
    EXPECT_EQ(TextMap(), WholeTextStarts(*source, text));
    EXPECT_EQ(ReadAllScreens().text, text);
  }
}

TEST_F(FormatTxtTest, EmptyFileHasOneEmptyScreen) {
  auto source = OpenText("");
  ASSERT_TRUE(WaitForPagination());
  EXPECT_EQ(source->paginationStatus.load(), kPaginationComplete);
  EXPECT_EQ(TextMap(), (std::vector<std::int32_t>{0, 0}));
  EXPECT_EQ(source->pageCount.load(), 1);
  CTextBufor* screen = source->GetScreen(0);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->Length(), 0);
  EXPECT_EQ(source->GetScreen(1), nullptr);
}

// The lines a pagination counts, pinned through linesPerScreen (set by hand, as the view's
// metrics would): with n lines the first screen holds them all when it may hold n, and the last
// of them starts a second screen when it may hold n - 1. No screen is left that shows nothing.
TEST_F(FormatTxtTest, CountsTheLinesThatTheLayoutForms) {
  struct LineCase {
    const char* text;
    int ignoreLineBreaks;
    int lines;
  };
  const LineCase cases[] = {
      {"ab\r\ncd", 0, 2},
      {"ab\r\n cd", 1, 2},  // the line end goes with its line; the carriage return stays text
      {"7\nab cd\n12\nef", 0, 4},
      {"7\nab cd\n12\nef", 1, 2},  // whole lines of one or two characters form none
      // Two characters and a carriage return are no short line: the lines around them join it.
      {"7\r\nab cd\r\n12\r\nef\r\n\r\ngh", 1, 2},
      {"\n\n\nabc\n", 0, 4},
      {"\n\n\nabc\ndef\n\nghi\n", 1, 2},  // two paragraphs
      {"ab\rcd\ref", 0, 3},               // a carriage return alone ends a line
      {"ab\rcd\r\ref", 0, 4},
      {"abc\rcd\r\refg", 1, 2},
      {"ab\r\r\ncd", 0, 3},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << '"' << c.text << "\" ignore " << c.ignoreLineBreaks);
    const auto size = static_cast<std::int32_t>(std::string_view(c.text).size());
    auto source = OpenText(c.text);
    source->SetFont(kSans14);
    source->SetIgnoreLineBreaks(c.ignoreLineBreaks);
    for (int linesPerScreen : {c.lines, c.lines + 1}) {
      source->linesPerScreen = linesPerScreen;
      source->StartPagination();
      ASSERT_TRUE(WaitForPagination());
      const std::vector<std::int32_t> map = TextMap();
      if (linesPerScreen == c.lines + 1) {
        EXPECT_EQ(map, (std::vector<std::int32_t>{0, size}));
        const Layout layout = LayOut(0);
        EXPECT_EQ(layout.lines, c.lines);
        EXPECT_EQ(layout.consumed, layout.length);
      } else {
        ASSERT_EQ(map.size(), 3u);
        EXPECT_LT(map[1], size);
        EXPECT_EQ(map[2], size);
        EXPECT_EQ(LayOut(1).lines, 1);
      }
    }
  }
}

// The first line's end, found with one line per screen after the first: a word longer than the
// width is cut after the last character that fits; a word that would cross the width moves whole
// to the next line, leaving the blank on the first.
TEST_F(FormatTxtTest, BreaksALineAtTheWidth) {
  const std::string longWord = std::string(60, 'm') + " tail";
  std::string words;
  for (int i = 0; words.size() < 200; ++i) words += "word" + std::to_string(i) + " ";
  const std::string texts[] = {longWord, words};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    auto source = OpenText(text);
    source->SetFont(kSans14);
    source->linesPerScreen = 2;
    source->StartPagination();
    ASSERT_TRUE(WaitForPagination());

    HDC dc = GetDC(View());
    HGDIOBJ previous = SelectObject(dc, source->fontHandle);
    const std::u16string wide = AnsiToWide(text);
    int fit = 0;
    SIZE size{};
    ASSERT_TRUE(GetTextExtentExPointW(dc, wide.data(), static_cast<int>(wide.size()), AvailableLineWidth(), &fit,
                                      nullptr, &size));
    SelectObject(dc, previous);
    ReleaseDC(View(), dc);
    ASSERT_GT(fit, 5);
    ASSERT_LT(fit, 50);

    const std::size_t blank = text.rfind(' ', static_cast<std::size_t>(fit));
    const std::size_t expected = text == longWord ? static_cast<std::size_t>(fit) : blank + 1;
    const std::vector<std::int32_t> map = TextMap();
    ASSERT_GE(map.size(), 3u);
    EXPECT_EQ(map[1], static_cast<std::int32_t>(expected));
  }
}

TEST_F(FormatTxtTest, ReadsAheadByBytesWhileNoScreenIsMapped) {
  std::string text = "abc";
  while (text.size() < 4000) text += "\xC3\xA9t\xC3\xA9 ";
  ASSERT_EQ(static_cast<unsigned char>(text[999]), 0xC3) << "the 1000th byte begins a character";
  auto source = OpenText(text);
  ASSERT_TRUE(WaitForPagination());

  // The worker opens the document again by its path. Once the file has moved, a new pagination
  // fails at once and leaves the page map empty, while the source still reads through the handle
  // it holds: every screen is then read ahead, whatever the timing of the worker.
  std::filesystem::rename(path_, path_.string() + ".moved");
  source->StartPagination();
  ASSERT_TRUE(WaitForPagination());
  ASSERT_EQ(source->paginationStatus.load(), kPaginationFailed);
  ASSERT_EQ(source->EntryCount(), 0);

  auto screen = [&](int index) {
    CTextBufor* read = source->GetScreen(index);
    return read != nullptr ? std::string(read->Text(), static_cast<std::size_t>(read->Length())) : "<null>";
  };
  // 1000 bytes from the start, less the character that the read's end cuts.
  EXPECT_EQ(screen(0), text.substr(0, 999));
  // The view laid out 10 characters: the next screen starts after their bytes.
  source->SetConsumed(10);
  const std::size_t first = Utf8Bytes(text, 0, 10);
  ASSERT_EQ(first, 14u);
  EXPECT_EQ(screen(1), text.substr(first, 1000));

  // On screen 1, which showed 7 characters, Previous Page goes back by their bytes.
  source->currentPage = 1;
  source->SetConsumed(7);
  const std::size_t second = Utf8Bytes(text, first, 7);
  EXPECT_EQ(screen(0), text.substr(first - second, second));
  EXPECT_EQ(screen(3), "<null>");
  EXPECT_EQ(screen(-1), "<null>");
}

TEST_F(FormatTxtTest, MissingFileIsReportedAndLeavesNoFileOpen) {
  CFormat_TXT source(View());
  source.useCacheFile = false;
  Attach(&source);
  const auto missing = Folder() / "missing.txt";
  EXPECT_EQ(source.Open(CMyString(missing.c_str())), kFileNotOpened);
  const auto& boxes = headless::Backend().MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"Can't open the file\r\nNo such file or directory\r\n" + missing.u16string());
  EXPECT_EQ(boxes[0].caption, u"Error");
  EXPECT_EQ(boxes[0].type, 16u);
  EXPECT_EQ(boxes[0].owner, View());

  CTextBufor out;
  EXPECT_EQ(source.GetScreenText(0, out), kNoUsableFile);
  EXPECT_EQ(source.GetScreen(0), nullptr);
  EXPECT_EQ(source.StartPagination(), 0);
  EXPECT_EQ(source.workerState.load(), kWorkerIdle);
}

// A NUL byte is a control character like any other: the text after it is shown, in every chunk,
// and the search finds words on either side of it.
TEST_F(FormatTxtTest, NulBytesHideNoText) {
  std::string text = Sized(3000);
  text += "before\0after the NUL\n"s;
  text += Sized(3000) + std::string(2 * kChunkBytes, '\0') + "after a run of NULs\n";
  for (int linesPerScreen : {0, 2}) {
    SCOPED_TRACE(::testing::Message() << "lines per screen " << linesPerScreen);
    auto source = OpenText(text);
    source->SetFont(kSans14);
    if (linesPerScreen != 0) {
      source->linesPerScreen = linesPerScreen;
      source->StartPagination();
    }
    ASSERT_TRUE(WaitForPagination());
    ASSERT_EQ(source->paginationStatus.load(), kPaginationComplete);
    const ScreensRead read = ReadAllScreens();
    EXPECT_EQ(read.text, text);
    EXPECT_EQ(read.shown, VisibleText(AnsiToWide(text), false));
    EXPECT_NE(read.shown.find(u"after a run of NULs"), std::u16string::npos);
  }
}

TEST_F(FormatTxtTest, Windows1252TextIsPaginatedByItsBytes) {
  RestartDevice(CodePage::Windows1252);
  std::string text;
  for (int i = 0; i < 300; ++i) {
    text += "Caf\xE9 cr\xE8me \x80 " + std::to_string(i) + " \x93quoted\x94 na\xEFve \xDF\xFE\xFF words\r\n";
  }
  auto source = OpenText(text);
  source->SetFont(kSans14);
  ASSERT_TRUE(WaitForPagination());
  ASSERT_EQ(source->paginationStatus.load(), kPaginationComplete);
  EXPECT_EQ(ReadAllScreens().text, text);
  for (int i = 0; i < source->pageCount.load(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(LayOut(i).length), ScreenBytes(i).size()) << "one character a byte";
  }
}

struct EncodedCase {
  const char* language;
  const char* encoding;
  const char* byteOrderMark;  // written before the text
  std::u16string_view lead;   // characters before the sample's copies
};

std::u16string Sample(std::string_view language) {
  for (const LanguageSample& sample : kLanguageSamples) {
    if (sample.language == language) return std::u16string(sample.text);
  }
  return {};
}

// Texts in other encodings run over several chunks: each is read in its encoding (from its mark,
// or found), every screen lays out, and the screens give back the whole text, in the device's code
// page, with no character lost or split at a chunk's or a screen's end.
TEST_F(FormatTxtTest, TextsInOtherEncodingsAreReadWholeScreenByScreen) {
  const EncodedCase cases[] = {
      {"russian", "UTF-16LE", "\xFF\xFE", {}},
      {"japanese", "UTF-16BE", "\xFE\xFF", {}},
      {"russian", "windows-1251", "", {}},
      {"japanese", "Shift_JIS", "", {}},
      {"chinese", "GB18030", "", {}},
      {"korean", "EUC-KR", "", {}},
      {"greek", "UTF-8", "\xEF\xBB\xBF", {}},
      // A screen that begins with NUL characters keeps them.
      {"russian", "KOI8-R", "", std::u16string_view(u"\0\0\f\n", 4)},
  };
  for (const EncodedCase& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " in " + c.encoding);
    const std::u16string text = std::u16string(c.lead) + Repeated(Sample(c.language), 300);
    const std::string mark = c.byteOrderMark;
    const std::string bytes = mark + Encoded(text, c.encoding);
    ASSERT_GT(bytes.size(), 2U * kChunkBytes);
    auto source = OpenText(bytes);
    source->SetFont(kSans14);
    ASSERT_TRUE(WaitForPagination());
    ASSERT_EQ(source->paginationStatus.load(), kPaginationComplete);
    EXPECT_EQ(source->Encoding(), c.encoding);
    EXPECT_EQ(source->BytesAreAnsi(), std::string_view(c.encoding) == "UTF-8");
    ASSERT_GT(source->pageCount.load(), 3);
    const std::u16string read = (mark.empty() ? u"" : u"\uFEFF") + text;
    EXPECT_EQ(ReadAllScreens().text, WideToAnsi(read));
    source.reset();
  }
}

// The reader's choice of encoding paginates again and comes back to the place shown; the cache
// file keeps the choice, and the map is used again only for the encoding it was made in.
TEST_F(FormatTxtTest, ChosenEncodingRepaginatesToThePlaceShownAndIsKeptByTheCacheFile) {
  const std::u16string text = Repeated(Sample("russian"), 120);
  const std::string bytes = Encoded(text, "windows-1251");
  const auto path = WriteFile("russian.txt", bytes);
  auto open = [&] {
    auto source = std::make_unique<CFormat_TXT>(View());
    Attach(source.get());
    EXPECT_EQ(source->Open(CMyString(path.c_str())), 0);
    return source;
  };
  auto source = open();
  ASSERT_TRUE(WaitForPagination());
  EXPECT_EQ(source->Encoding(), "windows-1251");
  EXPECT_EQ(source->DetectedEncoding(), "windows-1251");
  EXPECT_EQ(source->EncodingChoice(), "");
  source->currentPage = source->pageCount.load() / 2;
  PageMapEntry shown;
  ASSERT_TRUE(source->ReadEntry(source->currentPage, shown));

  source->ChooseEncoding("KOI8-R");
  ASSERT_TRUE(WaitForPagination());
  EXPECT_EQ(source->Encoding(), "KOI8-R");
  EXPECT_EQ(source->DetectedEncoding(), "windows-1251");
  PageMapEntry start;
  PageMapEntry next;
  ASSERT_TRUE(source->ReadEntry(source->currentPage, start));
  ASSERT_TRUE(source->ReadEntry(source->currentPage + 1, next));
  EXPECT_LE(start.page, shown.page);
  EXPECT_GT(next.page, shown.page) << "the screen shown now holds the start of the one shown before";
  const std::unique_ptr<TextCodec> koi8 = TextCodec::Make("KOI8-R");
  koi8->Decode(bytes, true);
  EXPECT_EQ(ReadAllScreens().text, WideToAnsi(koi8->Wide()));
  const int page = source->currentPage;
  source.reset();

  source = open();
  EXPECT_EQ(source->EncodingChoice(), "KOI8-R");
  EXPECT_EQ(source->Encoding(), "KOI8-R");
  EXPECT_EQ(source->paginationStatus.load(), kPaginationComplete) << "the map made in KOI8-R is used";
  EXPECT_EQ(source->currentPage, page);

  source->ChooseEncoding("");
  ASSERT_TRUE(WaitForPagination());
  EXPECT_EQ(source->Encoding(), "windows-1251");
  EXPECT_EQ(ReadAllScreens().text, WideToAnsi(text));
  source.reset();
  source = open();
  EXPECT_EQ(source->EncodingChoice(), "");
  EXPECT_EQ(source->paginationStatus.load(), kPaginationComplete) << "the detected encoding's map is used";
  source.reset();
}

// Screens not yet mapped are read ahead 2000 bytes in another encoding, less a character that the
// read's end cuts; the units the view consumed count back to whole characters' bytes.
TEST_F(FormatTxtTest, ReadsAheadWholeCharactersOfOtherEncodings) {
  const struct {
    const char* encoding;
    std::string mark;
    std::u16string lead;
    std::u16string repeated;  // one character: two UTF-16 units or two bytes
    int firstScreenCharacters;
    int consumed;     // units consumed on screen 0, ending inside a character
    int secondStart;  // the byte where screen 1 then starts
  } cases[] = {
      // The mark and 499 pairs of four bytes; the 500th pair is cut after its first two.
      {"UTF-16LE", "\xFF\xFE", u"", u"😀", 499, 12, 2 + 6 * 4},
      {"UTF-16BE", "\xFE\xFF", u"", u"😀", 499, 12, 2 + 6 * 4},
      // "a" and 999 two-byte characters; the 1000th is cut after its lead byte.
      {"Shift_JIS", "", u"a", u"ウ", 999, 2, 1 + 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoding);
    std::u16string text = c.lead;
    for (int i = 0; i < 3000; ++i) text += c.repeated;
    const std::string bytes = c.mark + Encoded(text, c.encoding);
    auto source = OpenText(bytes);
    ASSERT_TRUE(WaitForPagination());
    source->ChooseEncoding(c.encoding);
    ASSERT_TRUE(WaitForPagination());
    // As above: once the file has moved no screen is mapped, and every screen is read ahead.
    std::filesystem::rename(path_, path_.string() + ".moved");
    source->StartPagination();
    ASSERT_TRUE(WaitForPagination());
    ASSERT_EQ(source->EntryCount(), 0);

    auto screen = [&](int index) {
      CTextBufor* read = source->GetScreen(index);
      return read != nullptr ? std::string(read->Text(), static_cast<std::size_t>(read->Length())) : "<null>";
    };
    std::u16string first = (c.mark.empty() ? u"" : u"\uFEFF") + c.lead;
    for (int i = 0; i < c.firstScreenCharacters; ++i) first += c.repeated;
    EXPECT_EQ(screen(0), WideToAnsi(first));
    source->SetConsumed(c.consumed);
    const std::unique_ptr<TextCodec> codec = TextCodec::Make(c.encoding);
    codec->Decode(std::string_view(bytes).substr(static_cast<std::size_t>(c.secondStart), 2000), false);
    EXPECT_EQ(screen(1), WideToAnsi(codec->Wide()));
    EXPECT_EQ(codec->Wide().substr(0, c.repeated.size()), c.repeated) << "screen 1 starts on a whole character";
    source.reset();
  }
}

}  // namespace
