/*
 * Tests the platform's font layer against the fonts that fontconfig finds: creating fonts from
 * LOGFONTW records, measuring text with GetTextExtentPoint32W and GetTextExtentExPointW, reading
 * metrics and face names, drawing glyphs and enumerating families. FontTest makes a memory context
 * in SetUp. Make records each font it creates so that TearDown can delete them before the context,
 * and Use selects each new font, so later measurements use the last font made. fontconfig is
 * queried directly to work out the expected families and fallbacks, and Ink renders single
 * characters to tell a real glyph from the missing-glyph box.
 */
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/font.h"
#include "platform/gdi.h"
#include "support/DeviceFixture.h"

namespace {

constexpr std::u16string_view kSample = u"The quick brown fox, jumps; over: the lazy-dog.";

// The record is zero-initialized, so the copied face stays null-terminated as long as it is
// shorter than LF_FACESIZE; fields not set here stay 0.
LOGFONTW Request(LONG height, LONG weight = FW_NORMAL, BYTE quality = CLEARTYPE_COMPAT_QUALITY,
                 std::u16string_view face = u"DejaVu Sans") {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = weight;
  font.lfQuality = quality;
  std::copy(face.begin(), face.end(), font.lfFaceName);
  return font;
}

class FontTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    dc_ = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc_, nullptr);
  }
  void TearDown() override {
    // Fonts are deleted before the context they are selected into.
    for (HFONT font : fonts_) DeleteObject(font);
    DeleteDC(dc_);
    DeviceTest::TearDown();
  }

  // Each result, even a null one, goes into fonts_ for TearDown to delete.
  HFONT Make(const LOGFONTW& request) {
    HFONT font = CreateFontIndirectW(&request);
    EXPECT_NE(font, nullptr);
    fonts_.push_back(font);
    return font;
  }
  // Makes a font and selects it into the test's context.
  void Use(const LOGFONTW& request) { ASSERT_NE(SelectObject(dc_, Make(request)), nullptr); }

  int Width(std::u16string_view text) {
    // The size starts at -1, so a failed measurement gives a width of -1 rather than a plausible
    // 0.
    SIZE size{-1, -1};
    EXPECT_TRUE(GetTextExtentPoint32W(dc_, text.data(), static_cast<int>(text.size()), &size));
    return size.cx;
  }
  TEXTMETRICW Metrics() {
    TEXTMETRICW metrics{};
    EXPECT_TRUE(GetTextMetricsW(dc_, &metrics));
    return metrics;
  }

  HDC dc_ = nullptr;
  std::vector<HFONT> fonts_;
};

TEST_F(FontTest, FitCountsAgreeWithSummedAdvances) {
  const LOGFONTW requests[] = {Request(-20, 600), Request(-13, FW_NORMAL, DEFAULT_QUALITY), Request(16, FW_BOLD),
                               Request(-17, FW_NORMAL, CLEARTYPE_COMPAT_QUALITY, u"DejaVu Serif")};
  for (const LOGFONTW& request : requests) {
    SCOPED_TRACE(request.lfHeight);
    Use(request);
    // prefix[i] holds the summed widths of the first i characters, each measured alone; the whole
    // string is expected to measure exactly that sum.
    std::vector<int> prefix{0};
    for (char16_t c : kSample) prefix.push_back(prefix.back() + Width(std::u16string_view(&c, 1)));
    EXPECT_EQ(Width(kSample), prefix.back());

    for (std::size_t k : {std::size_t{1}, std::size_t{2}, std::size_t{9}, kSample.size() / 2, kSample.size()}) {
      for (int maxExtent : {prefix[k], prefix[k] - 1}) {
        // expected is the largest k with prefix[k] not above maxExtent. With prefix {0, 12, 23},
        // maxExtent 23 gives upper_bound index 3 and so k 2, while 22 gives index 2 and k 1.
        const int expected =
            static_cast<int>(std::upper_bound(prefix.begin(), prefix.end(), maxExtent) - prefix.begin()) - 1;
        int fit = -1;
        std::vector<int> dx(kSample.size(), -1);
        SIZE size{};
        // dx starts at -1. For each fitting character i, dx[i] must be the extent through it,
        // prefix[i + 1]; size.cx covers only the characters that fit, and size.cy is the font's
        // cell height.
        ASSERT_TRUE(GetTextExtentExPointW(dc_, kSample.data(), static_cast<int>(kSample.size()), maxExtent, &fit,
                                          dx.data(), &size));
        EXPECT_EQ(fit, expected) << "maxExtent " << maxExtent;
        EXPECT_EQ(size.cx, prefix[fit]);
        EXPECT_EQ(size.cy, Metrics().tmHeight);
        for (int i = 0; i < fit; ++i) EXPECT_EQ(dx[i], prefix[i + 1]) << i;
      }
    }
  }
}

TEST_F(FontTest, MeasuringStopsAtTheFirstCharacterPastTheLimit) {
  Use(Request(-20));
  const int advance = Width(u"a");
  ASSERT_GT(advance, 0);
  // A million characters against a limit of ten and a half advances: fit is 10, dx[9] is 10
  // advances, and dx[10] keeps its -7, so nothing past the first character beyond the limit is
  // written.
  const std::u16string text(1'000'000, u'a');
  std::vector<int> dx(text.size(), -7);
  int fit = -1;
  SIZE size{};
  ASSERT_TRUE(GetTextExtentExPointW(dc_, text.data(), static_cast<int>(text.size()), 10 * advance + advance / 2, &fit,
                                    dx.data(), &size));
  EXPECT_EQ(fit, 10);
  EXPECT_EQ(size.cx, 10 * advance);
  EXPECT_EQ(dx[9], 10 * advance);
  EXPECT_EQ(dx[10], -7);

  // A negative limit fits nothing, and a null dx array is accepted.
  ASSERT_TRUE(GetTextExtentExPointW(dc_, text.data(), static_cast<int>(text.size()), -1, &fit, nullptr, &size));
  EXPECT_EQ(fit, 0);
  EXPECT_EQ(size.cx, 0);
}

TEST_F(FontTest, InvisibleCharactersHaveNoWidthAndTabIsASpace) {
  // Zero-width code points, line breaks and control characters add no width, so each text must
  // measure as ab; a tab measures as one space, and the last check keeps that from passing with
  // both at 0.
  Use(Request(-20));
  struct Case {
    std::u16string_view text;
    std::u16string_view sameAs;
  } cases[] = {
      {u"a\u200Bb", u"ab"},
      {u"\uFEFFab", u"ab"},
      {u"a\u200C\u200Db", u"ab"},
      {u"a\u00ADb", u"ab"},
      {u"a\u2060b", u"ab"},
      {u"a\u200Eb", u"ab"},
      {u"a\r\nb", u"ab"},
      {u"a\fb\x01", u"ab"},
      {u"a\x7F\x85\x9F"
       u"b",
       u"ab"},
      {u"a\tb", u"a b"},
      {u"\t\t", u"  "},
  };
  // &c - cases prints the index of the failing case.
  for (const Case& c : cases) EXPECT_EQ(Width(c.text), Width(c.sameAs)) << "case " << &c - cases;
  EXPECT_GT(Width(u"\t"), 0);
}

TEST_F(FontTest, SurrogatePairIsOneCharacter) {
  Use(Request(-20));
  const std::u16string text = u"a\U0001D400b";
  const int a = Width(u"a");
  const int pair = Width(u"\U0001D400");
  ASSERT_GT(pair, 0);
  EXPECT_EQ(Width(text), a + pair + Width(u"b"));

  int fit = -1;
  std::vector<int> dx(text.size(), -1);
  SIZE size{};
  // U+1D400 takes two UTF-16 units, so the text has four. A limit of a + pair - 1 fits only the a
  // (fit 1), while a + pair fits both halves at once (fit 3), and dx[1] and dx[2] both hold the
  // pair's end.
  ASSERT_TRUE(GetTextExtentExPointW(dc_, text.data(), 4, a + pair - 1, &fit, dx.data(), &size));
  EXPECT_EQ(fit, 1);
  ASSERT_TRUE(GetTextExtentExPointW(dc_, text.data(), 4, a + pair, &fit, dx.data(), &size));
  EXPECT_EQ(fit, 3);
  EXPECT_EQ(dx[1], a + pair);
  EXPECT_EQ(dx[2], a + pair);
}

// Families of the installed scalable fonts that have `c`, as fontconfig lists them.
std::set<std::u16string> FamiliesWith(char32_t c) {
  std::set<std::u16string> families;
  // Each fontconfig object made here is destroyed before returning, and the font set is destroyed
  // whenever FcFontList returned one.
  FcConfig* config = FcInitLoadConfigAndFonts();
  FcCharSet* charset = FcCharSetCreate();
  FcCharSetAddChar(charset, c);
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddCharSet(pattern, FC_CHARSET, charset);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  if (FcFontSet* fonts = FcFontList(config, pattern, objects)) {
    for (int i = 0; i < fonts->nfont; ++i) {
      FcChar8* name = nullptr;
      if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch) continue;
      // The UTF-8 family name is widened one byte to one UTF-16 unit.
      const std::string family(reinterpret_cast<const char*>(name));
      families.insert(std::u16string(family.begin(), family.end()));
    }
    FcFontSetDestroy(fonts);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  FcCharSetDestroy(charset);
  FcConfigDestroy(config);
  return families;
}

TEST_F(FontTest, MissingCharacterIsMeasuredInAFallbackFace) {
  struct Case {
    char32_t code;
    std::u16string_view text;
  } cases[] = {{0x4E2D, u"\u4E2D"}, {0x1D400, u"\U0001D400"}};
  int tested = 0;
  for (const Case& c : cases) {
    const std::set<std::u16string> families = FamiliesWith(c.code);
    // A character that no family has, or that DejaVu Sans already has, exercises no fallback and
    // is skipped. Otherwise its width in DejaVu Sans must equal its width in at least one face
    // that has it.
    if (families.empty() || families.contains(u"DejaVu Sans")) continue;
    ++tested;
    std::set<int> widthsInFacesThatHaveIt;
    for (const std::u16string& family : families) {
      Use(Request(-20, FW_NORMAL, CLEARTYPE_COMPAT_QUALITY, family));
      widthsInFacesThatHaveIt.insert(Width(c.text));
    }
    Use(Request(-20));
    EXPECT_TRUE(widthsInFacesThatHaveIt.contains(Width(c.text))) << "U+" << std::hex << static_cast<int>(c.code);
  }
  // The test is skipped, not passed, when neither character could be tested.
  if (tested == 0) GTEST_SKIP() << "no installed font has a character that DejaVu Sans lacks";
}

// The ink of text drawn in black on white at (kInset, kInset), as a map of rows.
class Ink {
 public:
  static constexpr int kSize = 96;
  // The glyph is drawn 32 pixels in from the top-left of a 96-pixel square, and Spans searches the
  // whole square for its ink.
  static constexpr int kInset = 32;

  // Draws into a fresh bitmap filled white and records each pixel that is not white. It then
  // reselects the context's previous bitmap before deleting its own, so the context is left as it
  // was.
  Ink(HDC dc, std::u16string_view text) {
    HBITMAP bitmap = CreateCompatibleBitmap(dc, kSize, kSize);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    const RECT all{0, 0, kSize, kSize};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ExtTextOutW(dc, kInset, kInset, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) inked_[y][x] = GetPixel(dc, x, y) != RGB(255, 255, 255);
    }
    SelectObject(dc, previous);
    DeleteObject(bitmap);
  }
  bool Any() const { return Spans().right >= 0; }
  // A missing glyph's box: the ink's bounding rectangle outlined, its inside empty.
  bool IsBox() const {
    const RECT box = Spans();
    // Ink less than three pixels across or down, counting both edges, is not a box; within the
    // bounds, a pixel must be inked exactly when it lies on the edge.
    if (box.right - box.left < 2 || box.bottom - box.top < 2) return false;
    for (int y = box.top; y <= box.bottom; ++y) {
      for (int x = box.left; x <= box.right; ++x) {
        const bool edge = y == box.top || y == box.bottom || x == box.left || x == box.right;
        if (inked_[y][x] != edge) return false;
      }
    }
    return true;
  }

 private:
  // The bounding rectangle of the ink, right and bottom included; right -1 when there is none.
  RECT Spans() const {
    // Starting left and top at kSize and right and bottom at -1 lets the first inked pixel set all
    // four sides; with no ink, right stays -1, which Any tests.
    RECT box{kSize, kSize, -1, -1};
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        if (!inked_[y][x]) continue;
        box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x),
               std::max<LONG>(box.bottom, y)};
      }
    }
    return box;
  }

  bool inked_[kSize][kSize] = {};
};

// Every character of each script's sample draws as a glyph in the viewer's default font (the
// system sans-serif, semi-bold; monochrome, so the box's outline is crisp) or a fallback of it,
// never as the missing-glyph box; a character no font has still draws the box. A script whose
// font is not installed fails here by name.
TEST_F(FontTest, EveryMajorScriptDrawsWithoutABox) {
  struct Script {
    const char* name;
    std::u16string_view sample;
  } scripts[] = {
      {"Thai", u"\u0E44\u0E17\u0E22\u0E17\u0E35\u0E48"},
      {"Devanagari", u"\u0939\u093F\u0928\u094D\u0926\u0940"},
      {"Bengali", u"\u09AC\u09BE\u0982\u09B2\u09BE"},
      {"Tamil", u"\u0BA4\u0BAE\u0BBF\u0BB4\u0BCD"},
      {"Gujarati", u"\u0A97\u0AC1\u0A9C\u0AB0\u0ABE\u0AA4\u0AC0"},
      {"Gurmukhi", u"\u0A2A\u0A70\u0A1C\u0A3E\u0A2C\u0A40"},
      {"Kannada", u"\u0C95\u0CA8\u0CCD\u0CA8\u0CA1"},
      {"Malayalam", u"\u0D2E\u0D32\u0D2F\u0D3E\u0D33\u0D02"},
      {"Oriya", u"\u0B13\u0B21\u0B3C\u0B3F\u0B06"},
      {"Telugu", u"\u0C24\u0C46\u0C32\u0C41\u0C17\u0C41"},
      {"Hebrew cantillation", u"\u05D0\u0591\u05D1\u0596\u05D2\u05A3\u05D3\u05AE\u05D4\u05AF"},
      {"Arabic presentation forms", u"\uFB50\uFB8A\uFD3E\uFD50\uFDF2\uFE70\uFE8E\uFEFC"},
      {"Ethiopic", u"\u12A2\u1275\u12EE\u1335\u12EB"},
      {"Armenian", u"\u0540\u0561\u0575\u0565\u0580\u0565\u0576"},
      {"Georgian", u"\u10E5\u10D0\u10E0\u10D7\u10E3\u10DA\u10D8"},
      {"Khmer", u"\u1781\u17D2\u1798\u17C2\u179A"},
      {"Myanmar", u"\u1019\u103C\u1014\u103A\u1019\u102C"},
      {"Sinhala", u"\u0DC3\u0DD2\u0D82\u0DC4\u0DBD"},
      {"Tibetan", u"\u0F56\u0F7C\u0F51\u0F0B\u0F61\u0F72\u0F42"},
  };
  // An empty face asks for the default face. Each UTF-16 unit of a sample is drawn alone and
  // listed in hex when it draws no ink or draws a box.
  Use(Request(-20, FW_SEMIBOLD, NONANTIALIASED_QUALITY, u""));
  for (const Script& script : scripts) {
    std::ostringstream boxes;
    for (const char16_t& c : script.sample) {
      const Ink ink(dc_, std::u16string_view(&c, 1));
      if (!ink.Any() || ink.IsBox()) boxes << " U+" << std::hex << static_cast<int>(c);
    }
    EXPECT_EQ(boxes.str(), "") << script.name << " draws boxes: is a font for it installed (scripts/setup.sh)?";
  }
  // A character that no font has must still draw the box, which shows that IsBox can detect one;
  // U+10FFFD is passed as its two UTF-16 units.
  EXPECT_TRUE(Ink(dc_, u"\u0378").IsBox()) << "an unassigned code point";
  EXPECT_TRUE(Ink(dc_, u"\U0010FFFD").IsBox()) << "a private-use character";
}

TEST_F(FontTest, NegativeHeightIsTheEmAndPositiveTheCell) {
  const int ppi = GetDeviceCaps(dc_, LOGPIXELSY);
  for (LONG em : {LONG{12}, LONG{20}, LONG{31}}) {
    SCOPED_TRACE(em);
    // A negative height asks for the em, so internal leading is what the cell adds to it. Asking
    // for that cell height as a positive value must give the same font, and one pixel less must
    // give a smaller one.
    Use(Request(-em));
    const TEXTMETRICW character = Metrics();
    EXPECT_NEAR(character.tmHeight, em * 1.164, 1.5);
    EXPECT_EQ(character.tmAscent + character.tmDescent, character.tmHeight);
    EXPECT_EQ(character.tmInternalLeading, character.tmHeight - em);
    const int width = Width(kSample);

    Use(Request(character.tmHeight));
    EXPECT_EQ(Metrics().tmHeight, character.tmHeight);
    EXPECT_EQ(Width(kSample), width);

    Use(Request(character.tmHeight - 1));
    EXPECT_LT(Metrics().tmHeight, character.tmHeight);
    EXPECT_LT(Width(kSample), width);
  }

  // Height 0 must measure like an em of 12 scaled by LOGPIXELSY over 96, which at 96 pixels per
  // inch is a request of -12.
  Use(Request(-std::lround(12.0 * ppi / 96)));
  const int defaultWidth = Width(kSample);
  Use(Request(0));
  EXPECT_EQ(Width(kSample), defaultWidth);
}

TEST_F(FontTest, MetricsFollowTheRequest) {
  LOGFONTW request = Request(-20, FW_NORMAL);
  request.lfItalic = 1;
  request.lfUnderline = 1;
  Use(request);
  const TEXTMETRICW metrics = Metrics();
  // Here the average character width is the advance of x, and the italic and underline flags come
  // back in the metrics.
  EXPECT_EQ(metrics.tmAveCharWidth, Width(u"x"));
  EXPECT_GT(metrics.tmAveCharWidth, 0);
  EXPECT_GE(metrics.tmMaxCharWidth, Width(u"W"));
  EXPECT_EQ(metrics.tmWeight, FW_NORMAL);
  EXPECT_EQ(metrics.tmItalic, 1);
  EXPECT_EQ(metrics.tmUnderlined, 1);
}

TEST_F(FontTest, WeightWidensTheText) {
  // DejaVu Math TeX Gyre has no bold face: its bold is synthetic.
  for (std::u16string_view face : {u"DejaVu Sans", u"DejaVu Math TeX Gyre"}) {
    SCOPED_TRACE(std::string(face.begin(), face.end()));
    // FW_DONTCARE must measure like FW_NORMAL, while bold must widen the text and report FW_BOLD,
    // even for a face with no bold of its own.
    Use(Request(-20, FW_DONTCARE, CLEARTYPE_COMPAT_QUALITY, face));
    const int unset = Width(kSample);
    Use(Request(-20, FW_NORMAL, CLEARTYPE_COMPAT_QUALITY, face));
    const int normal = Width(kSample);
    Use(Request(-20, FW_BOLD, CLEARTYPE_COMPAT_QUALITY, face));
    EXPECT_EQ(unset, normal);
    EXPECT_GT(Width(kSample), normal);
    EXPECT_EQ(Metrics().tmWeight, FW_BOLD);
  }
}

TEST_F(FontTest, NewContextsMeasureWithTheStockSystemFont) {
  // A context that never had a font selected still measures, using the stock system font, whose
  // record has an empty face, a weight of at least semibold and a negative (em) height.
  const TEXTMETRICW metrics = Metrics();
  EXPECT_GT(metrics.tmHeight, 0);
  EXPECT_GT(Width(kSample), 0);

  HGDIOBJ stock = GetStockObject(SYSTEM_FONT);
  LOGFONTW record{};
  ASSERT_EQ(GetObjectW(stock, sizeof(record), &record), static_cast<int>(sizeof(record)));
  EXPECT_EQ(record.lfFaceName[0], u'\0');
  EXPECT_GE(record.lfWeight, FW_SEMIBOLD);
  EXPECT_LT(record.lfHeight, 0);

  Use(Request(-20));
  // Selecting the stock font back returns the last font made. Deleting the stock font reports
  // success, yet it stays selected and measures as before.
  EXPECT_EQ(SelectObject(dc_, stock), fonts_.back());
  EXPECT_TRUE(DeleteObject(stock));
  EXPECT_EQ(Metrics().tmHeight, metrics.tmHeight);
}

TEST_F(FontTest, GetObjectReturnsTheRecordTheFontWasMadeFrom) {
  LOGFONTW request = Request(-17, FW_SEMIBOLD, DEFAULT_QUALITY, u"DejaVu Serif");
  request.lfItalic = 1;
  HFONT font = Make(request);
  LOGFONTW record{};
  // A null buffer returns the record size, and a buffer one byte short returns 0; the full record
  // must equal the request byte for byte.
  EXPECT_EQ(GetObjectW(font, sizeof(record), nullptr), static_cast<int>(sizeof(record)));
  EXPECT_EQ(GetObjectW(font, sizeof(record) - 1, &record), 0);
  ASSERT_EQ(GetObjectW(font, sizeof(record), &record), static_cast<int>(sizeof(record)));
  EXPECT_EQ(std::memcmp(&record, &request, sizeof(record)), 0);
}

TEST_F(FontTest, DeadHandlesFailSafely) {
  HFONT first = Make(Request(-20));
  HFONT second = Make(Request(-30));
  ASSERT_NE(SelectObject(dc_, first), nullptr);
  const int width = Width(kSample);

  // A deleted font stays in use where it is selected, but its handle is dead at once.
  EXPECT_TRUE(DeleteObject(first));
  EXPECT_FALSE(DeleteObject(first));
  EXPECT_EQ(Width(kSample), width);
  LOGFONTW record{};
  EXPECT_EQ(GetObjectW(first, sizeof(record), &record), 0);
  EXPECT_EQ(SelectObject(dc_, first), nullptr);
  EXPECT_EQ(SelectObject(dc_, second), first);
  EXPECT_GT(Width(kSample), width);

  // A context handle, an arbitrary value and null are not fonts, so selecting, deleting and
  // reading each of them fails.
  const HGDIOBJ foreign[] = {reinterpret_cast<HGDIOBJ>(dc_), reinterpret_cast<HGDIOBJ>(std::uintptr_t{0x1234}),
                             nullptr};
  for (HGDIOBJ object : foreign) {
    EXPECT_EQ(SelectObject(dc_, object), nullptr);
    EXPECT_FALSE(DeleteObject(object));
    EXPECT_EQ(GetObjectW(object, sizeof(record), &record), 0);
  }

  HDC memory = CreateCompatibleDC(dc_);
  ASSERT_NE(memory, nullptr);
  // A memory context is released by DeleteDC, not ReleaseDC. Once it is deleted, a second delete
  // and each later call on it fail, including making a context compatible with it.
  EXPECT_EQ(ReleaseDC(nullptr, memory), 0);
  EXPECT_TRUE(DeleteDC(memory));
  EXPECT_FALSE(DeleteDC(memory));
  SIZE size{};
  TEXTMETRICW metrics{};
  EXPECT_FALSE(GetTextExtentPoint32W(memory, u"a", 1, &size));
  EXPECT_FALSE(GetTextMetricsW(memory, &metrics));
  EXPECT_EQ(SelectObject(memory, second), nullptr);
  EXPECT_EQ(CreateCompatibleDC(memory), nullptr);

  // A screen context from GetDC is released by ReleaseDC once (1) and not again (0), and DeleteDC
  // refuses it; GetDC on a window handle that does not exist gives null.
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_FALSE(DeleteDC(screen));
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 0);
  EXPECT_EQ(GetDC(reinterpret_cast<HWND>(std::uintptr_t{0x1234})), nullptr);
}

TEST_F(FontTest, ContextsOnOtherThreadsMeasureAlike) {
  HFONT font = Make(Request(-20, 600));
  ASSERT_NE(SelectObject(dc_, font), nullptr);
  const int expected = Width(kSample);
  // Each worker writes only its own element, and all are joined before any is read. A width left
  // at -1 means that worker's measurement failed.
  std::vector<int> widths(4, -1);
  std::vector<std::thread> workers;
  for (int& width : widths) {
    workers.emplace_back([&width, font] {
      HDC dc = GetDC(nullptr);
      SelectObject(dc, font);
      SIZE size{};
      if (GetTextExtentPoint32W(dc, kSample.data(), static_cast<int>(kSample.size()), &size)) width = size.cx;
      ReleaseDC(nullptr, dc);
    });
  }
  for (std::thread& worker : workers) worker.join();
  for (int width : widths) EXPECT_EQ(width, expected);
}

struct Enumerated {
  std::vector<ENUMLOGFONTW> fonts;
  // -1 never equals a count, so enumeration runs to the end; otherwise Collect returns 0 once that
  // many fonts are recorded.
  int stopAfter = -1;
};

int Collect(const ENUMLOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM lParam) {
  auto* seen = reinterpret_cast<Enumerated*>(lParam);
  // Each enumerated font is expected to be TrueType; a nonzero return lets enumeration go on.
  EXPECT_EQ(type, TRUETYPE_FONTTYPE);
  seen->fonts.push_back(*font);
  return static_cast<int>(seen->fonts.size()) != seen->stopAfter;
}

std::u16string FaceOf(const ENUMLOGFONTW& font) { return font.elfLogFont.lfFaceName; }

// Widens each byte to one UTF-16 unit.
std::u16string Widened(const char* text) {
  const std::string narrow(text);
  return std::u16string(narrow.begin(), narrow.end());
}

// The first name of each installed scalable font's family, as fontconfig lists them, leaving out
// those too long for a record's face (some of Noto's are).
std::set<std::u16string> FirstFamilyNames() {
  std::set<std::u16string> names;
  FcConfig* config = FcInitLoadConfigAndFonts();
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  if (FcFontSet* fonts = FcFontList(config, pattern, objects)) {
    for (int i = 0; i < fonts->nfont; ++i) {
      FcChar8* name = nullptr;
      if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch) {
        std::u16string family = Widened(reinterpret_cast<const char*>(name));
        // FC_FAMILY index 0 is a font's first family name; a name must be shorter than LF_FACESIZE
        // to leave room for the terminator in lfFaceName.
        if (family.size() < LF_FACESIZE) names.insert(std::move(family));
      }
    }
    FcFontSetDestroy(fonts);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return names;
}

// The family fontconfig matches for a family name; an empty name asks for the system sans-serif.
std::u16string MatchedFamily(const std::string& family) {
  std::u16string matched;
  FcConfig* config = FcInitLoadConfigAndFonts();
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY,
                     reinterpret_cast<const FcChar8*>(family.empty() ? "sans-serif" : family.c_str()));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // The config's substitutions and then the defaults are applied to the pattern before matching,
  // the order fontconfig matching needs.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* font = FcFontMatch(config, pattern, &result)) {
    FcChar8* name = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &name) == FcResultMatch) {
      matched = Widened(reinterpret_cast<const char*>(name));
    }
    FcPatternDestroy(font);
  }
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return matched;
}

TEST_F(FontTest, EachFamilyIsEnumeratedOnceByItsFirstName) {
  Enumerated families;
  EnumFontFamiliesW(dc_, nullptr, &Collect, reinterpret_cast<LPARAM>(&families));
  std::set<std::u16string> names;
  for (const ENUMLOGFONTW& font : families.fonts) names.insert(FaceOf(font));
  // Equal counts mean no face name appears twice in the enumeration.
  EXPECT_EQ(names.size(), families.fonts.size());
  EXPECT_EQ(names, FirstFamilyNames());
}

TEST_F(FontTest, TextFaceIsTheFamilyTheFontWasMatchedTo) {
  for (const std::string family : {"", "DejaVu Serif", "dejavu sans mono", "No Such Face"}) {
    SCOPED_TRACE(family);
    const std::u16string wide(family.begin(), family.end());
    Use(Request(-14, FW_NORMAL, CLEARTYPE_COMPAT_QUALITY, wide));
    // The expected face is fontconfig's match, not the spelling asked for, so a lowercase or
    // unknown name expects whatever family it resolves to.
    const std::u16string expected = MatchedFamily(family);
    ASSERT_FALSE(expected.empty());
    WCHAR face[LF_FACESIZE] = {};
    // GetTextFaceW returns the name's length plus its terminator, with or without a buffer: DejaVu
    // Serif gives 13.
    EXPECT_EQ(GetTextFaceW(dc_, LF_FACESIZE, face), static_cast<int>(expected.size()) + 1);
    EXPECT_EQ(std::u16string(face), expected);
    EXPECT_EQ(GetTextFaceW(dc_, 0, nullptr), static_cast<int>(expected.size()) + 1);
    // A short buffer takes what fits, terminated.
    WCHAR shortName[4] = {u'x', u'x', u'x', u'x'};
    // With 4 units it returns 4 and holds three characters and the null, such as Dej.
    EXPECT_EQ(GetTextFaceW(dc_, 4, shortName), 4);
    EXPECT_EQ(std::u16string(shortName), expected.substr(0, 3));
  }
  // A null context yields 0.
  EXPECT_EQ(GetTextFaceW(nullptr, LF_FACESIZE, nullptr), 0);
}

TEST_F(FontTest, EnumeratesFamiliesAndTheirStyles) {
  Enumerated families;
  // A full enumeration returns 1 and lists family names sorted, with no repeats.
  EXPECT_EQ(EnumFontFamiliesW(dc_, nullptr, &Collect, reinterpret_cast<LPARAM>(&families)), 1);
  std::vector<std::u16string> names;
  for (const ENUMLOGFONTW& font : families.fonts) names.push_back(FaceOf(font));
  EXPECT_EQ(std::count(names.begin(), names.end(), u"DejaVu Sans"), 1);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());

  Enumerated first{.fonts = {}, .stopAfter = 1};
  // Stopping after the first font makes the call return 0, the callback's last answer.
  EXPECT_EQ(EnumFontFamiliesW(dc_, nullptr, &Collect, reinterpret_cast<LPARAM>(&first)), 0);
  EXPECT_EQ(first.fonts.size(), 1u);

  Enumerated styles;
  // Naming a family enumerates its styles, which must include regular, bold and bold italic.
  EnumFontFamiliesW(dc_, u"DejaVu Sans", &Collect, reinterpret_cast<LPARAM>(&styles));
  auto has = [&](LONG weight, BYTE italic) {
    return std::any_of(styles.fonts.begin(), styles.fonts.end(), [&](const ENUMLOGFONTW& font) {
      return FaceOf(font) == u"DejaVu Sans" && font.elfLogFont.lfWeight == weight && font.elfLogFont.lfItalic == italic;
    });
  };
  EXPECT_TRUE(has(FW_NORMAL, 0));
  EXPECT_TRUE(has(FW_BOLD, 0));
  EXPECT_TRUE(has(FW_BOLD, 1));

  Enumerated none;
  // An unknown family calls back nothing yet returns 1, while a null context returns 0.
  EXPECT_EQ(EnumFontFamiliesW(dc_, u"No Such Family", &Collect, reinterpret_cast<LPARAM>(&none)), 1);
  EXPECT_TRUE(none.fonts.empty());
  EXPECT_EQ(EnumFontFamiliesW(nullptr, nullptr, &Collect, reinterpret_cast<LPARAM>(&none)), 0);
}

}  // namespace
