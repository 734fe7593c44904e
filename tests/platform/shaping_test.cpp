#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/TextMeasurer.h"
#include "platform/gdi.h"
#include "support/DeviceFixture.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

template <auto Function>
struct Release {
  template <class T>
  void operator()(T* p) const {
    Function(p);
  }
};

// A white bitmap with DejaVu Sans (which has Arabic and Hebrew) selected, monochrome so that
// pictures compare exactly.
class ShapingTest : public DeviceTest {
 protected:
  static constexpr int kWidth = 300;
  static constexpr int kHeight = 40;

  void SetUp() override {
    DeviceTest::SetUp();
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateCompatibleBitmap(dc_, kWidth, kHeight);
    LOGFONTW request{};
    request.lfHeight = -22;
    request.lfWeight = FW_NORMAL;
    request.lfQuality = NONANTIALIASED_QUALITY;
    const std::u16string_view face = u"DejaVu Sans";
    std::copy(face.begin(), face.end(), request.lfFaceName);
    font_ = CreateFontIndirectW(&request);
    SelectObject(dc_, bitmap_);
    SelectObject(dc_, font_);
  }
  void TearDown() override {
    DeleteDC(dc_);
    DeleteObject(font_);
    DeleteObject(bitmap_);
    DeviceTest::TearDown();
  }

  void Clear() {
    const RECT all{0, 0, kWidth, kHeight};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  std::vector<COLORREF> Pixels() const {
    std::vector<COLORREF> pixels;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) pixels.push_back(GetPixel(dc_, x, y));
    }
    return pixels;
  }
  // The picture of a line drawn as the layout draws it.
  std::vector<COLORREF> Line(std::u16string_view text) {
    Clear();
    RECT rect{0, 0, kWidth, kHeight};
    DrawTextW(dc_, text.data(), static_cast<int>(text.size()), &rect, DT_SINGLELINE | DT_NOPREFIX);
    return Pixels();
  }
  // The picture of characters drawn one at a time from left to right, each in its own cell.
  std::vector<COLORREF> OneByOne(std::u16string_view shown) {
    Clear();
    int x = 0;
    for (const char16_t& c : shown) {
      ExtTextOutW(dc_, x, 0, 0, nullptr, &c, 1, nullptr);
      x += Width(std::u16string_view(&c, 1));
    }
    return Pixels();
  }
  int Width(std::u16string_view text) {
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32W(dc_, text.data(), static_cast<int>(text.size()), &size));
    return size.cx;
  }
  int Fit(std::u16string_view text, int maxExtent) {
    int fit = -1;
    SIZE size{};
    EXPECT_TRUE(
        GetTextExtentExPointW(dc_, text.data(), static_cast<int>(text.size()), maxExtent, &fit, nullptr, &size));
    return fit;
  }

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HFONT font_ = nullptr;
};

// Arabic letters take the forms their neighbours call for: the word draws as its presentation
// forms (the font's glyphs for the initial, medial and final letters) and not as the isolated
// letters; a mark sits on its base, composed where the font has the letter with it.
TEST_F(ShapingTest, LettersJoinAndMarksSitOnTheirBase) {
  const struct {
    const char* name;
    std::u16string text;
    std::u16string forms;     // what the text must draw as
    std::u16string isolated;  // what it must not draw as
  } cases[] = {
      {"beh yeh teh", u"\u0628\u064A\u062A", u"\uFE91\uFEF4\uFE96", u"\uFE8F\uFEF1\uFE95"},
      {"kaf teh beh", u"\u0643\u062A\u0628", u"\uFEDB\uFE98\uFE90", u"\uFED9\uFE95\uFE8F"},
      {"in a Latin line", u"on \u0628\u064A\u062A now", u"on \uFE91\uFEF4\uFE96 now", u"on \uFE8F\uFEF1\uFE95 now"},
      {"in brackets in an arabic line", u"\u0643\u062A\u0628 (\u0628\u064A\u062A)",
       u"\uFEDB\uFE98\uFE90 (\uFE91\uFEF4\uFE96)", u"\uFED9\uFE95\uFE8F (\uFE8F\uFEF1\uFE95)"},
      {"acute accent", u"cafe\u0301", u"caf\u00E9", u"cafe"},
  };
  for (const auto& [name, text, forms, isolated] : cases) {
    SCOPED_TRACE(name);
    const std::vector<COLORREF> drawn = Line(text);
    EXPECT_EQ(drawn, Line(forms));
    EXPECT_NE(drawn, Line(isolated));
    EXPECT_EQ(Width(text), Width(forms));
  }
}

// The words measure as HarfBuzz shapes them with the font's own file: the sum of its glyphs'
// advances, each rounded to whole pixels (the ligature of lam and alef included), and not as
// their letters one by one.
TEST_F(ShapingTest, WordsMeasureAsHarfBuzzShapesThem) {
  const std::unique_ptr<FcConfig, Release<FcConfigDestroy>> config(FcInitLoadConfigAndFonts());
  const std::unique_ptr<FcPattern, Release<FcPatternDestroy>> pattern(
      FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans")));
  FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  const std::unique_ptr<FcPattern, Release<FcPatternDestroy>> match(FcFontMatch(config.get(), pattern.get(), &result));
  ASSERT_NE(match, nullptr);
  FcChar8* file = nullptr;
  ASSERT_EQ(FcPatternGetString(match.get(), FC_FILE, 0, &file), FcResultMatch);
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  const std::unique_ptr<FT_LibraryRec_, Release<FT_Done_FreeType>> libraryOwner(library);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(library, reinterpret_cast<const char*>(file), 0, &face), 0);
  const std::unique_ptr<FT_FaceRec, Release<FT_Done_Face>> faceOwner(face);
  FT_Set_Pixel_Sizes(face, 0, 22);
  const std::unique_ptr<hb_font_t, Release<hb_font_destroy>> font(hb_ft_font_create_referenced(face));
  hb_ft_font_set_load_flags(font.get(), FT_LOAD_TARGET_MONO);

  const std::u16string words[] = {u"\u0628\u064A\u062A", u"\u0633\u0644\u0627\u0645",
                                  u"\u0627\u0644\u0643\u062A\u0627\u0628"};
  for (const std::u16string& word : words) {
    const std::unique_ptr<hb_buffer_t, Release<hb_buffer_destroy>> buffer(hb_buffer_create());
    hb_buffer_add_utf16(buffer.get(), reinterpret_cast<const std::uint16_t*>(word.data()),
                        static_cast<int>(word.size()), 0, -1);
    hb_buffer_guess_segment_properties(buffer.get());
    hb_shape(font.get(), buffer.get(), nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);
    int shaped = 0;
    bool formsDiffer = false;
    for (unsigned g = 0; g < count; ++g) {
      shaped += (positions[g].x_advance + 32) >> 6;
      formsDiffer |= infos[g].codepoint != FT_Get_Char_Index(face, word[infos[g].cluster]);
    }
    EXPECT_TRUE(formsDiffer);
    EXPECT_EQ(Width(word), shaped);
  }
}

// Hebrew points take no width of their own.
TEST_F(ShapingTest, PointsAddNoWidth) {
  EXPECT_EQ(Width(u"\u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD"), Width(u"\u05E9\u05DC\u05D5\u05DD"));
}

// A line is shown in the order of the bidi algorithm, its direction that of most of its strong
// characters (of the first on a tie): right-to-left runs reversed, left-to-right runs within them
// kept, and brackets in a right-to-left run mirrored.
TEST_F(ShapingTest, RightToLeftRunsAreReversedInPlace) {
  const struct {
    const char* name;
    std::u16string text;
    std::u16string shown;  // the characters from left to right
  } cases[] = {
      {"hebrew", u"\u05D0\u05D1\u05D2 \u05D3\u05D4", u"\u05D4\u05D3 \u05D2\u05D1\u05D0"},
      {"hebrew in a latin line", u"one \u05D0\u05D1\u05D2 two", u"one \u05D2\u05D1\u05D0 two"},
      {"latin in a hebrew line", u"\u05D0\u05D1 abc \u05D2", u"\u05D2 abc \u05D1\u05D0"},
      {"hebrew line that starts with a latin word", u"abc \u05D0\u05D1\u05D2 \u05D3\u05D4",
       u"\u05D4\u05D3 \u05D2\u05D1\u05D0 abc"},
      {"latin line that starts with a hebrew word", u"\u05D0\u05D1 one two", u"\u05D1\u05D0 one two"},
      {"brackets mirrored", u"\u05D0\u05D1\u05D2\u05D3 (abc)", u"(abc) \u05D3\u05D2\u05D1\u05D0"},
      {"digits keep their order", u"\u05D0 123 \u05D1", u"\u05D1 123 \u05D0"},
  };
  for (const auto& [name, text, shown] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Line(text), OneByOne(shown));
    EXPECT_EQ(Width(text), Width(shown));
  }
}

// The cells of a reordered line: the first character of a Hebrew line stands rightmost, and the
// characters of a shaped cluster share one cell.
TEST_F(ShapingTest, CellsFollowTheShownOrder) {
  const std::u16string hebrew = u"\u05D0\u05D1\u05D2";
  int lefts[3];
  int rights[3];
  BOOL inOrder = TRUE;
  ASSERT_TRUE(GetTextCellsW(dc_, hebrew.data(), 3, lefts, rights, &inOrder));
  EXPECT_FALSE(inOrder);
  EXPECT_EQ(lefts[2], 0);
  EXPECT_EQ(rights[1], lefts[0]);
  EXPECT_EQ(rights[0], Width(hebrew));

  const std::u16string marked = u"ae\u0301b";
  int markedLefts[4];
  int markedRights[4];
  ASSERT_TRUE(GetTextCellsW(dc_, marked.data(), 4, markedLefts, markedRights, &inOrder));
  EXPECT_FALSE(inOrder);
  EXPECT_EQ(markedLefts[1], markedLefts[2]);
  EXPECT_EQ(markedRights[1], markedRights[2]);
  EXPECT_EQ(markedRights[2], markedLefts[3]);

  const std::u16string latin = u"ab";
  ASSERT_TRUE(GetTextCellsW(dc_, latin.data(), 2, lefts, rights, &inOrder));
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(rights[0], lefts[1]);
}

// Measuring equals drawing: a line draws as wide as it measures, and a prefix that fits a width,
// drawn as a line of its own, fits it too, also when the width cuts a word whose last letter
// then takes its final form.
TEST_F(ShapingTest, LinesDrawAsWideAsTheyMeasure) {
  const std::u16string lines[] = {
      u"\u0627\u0644\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645 \u0643\u062A\u0627\u0628\u060C "
      u"\u0628\u064A\u062A.",
      u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD, \u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD",
      u"Read \u0643\u062A\u0627\u0628 and \u05E1\u05E4\u05E8 (book)",
  };
  for (const std::u16string& line : lines) {
    const int width = Width(line);
    std::vector<int> lefts(line.size());
    std::vector<int> rights(line.size());
    ASSERT_TRUE(GetTextCellsW(dc_, line.data(), static_cast<int>(line.size()), lefts.data(), rights.data(), nullptr));
    EXPECT_EQ(*std::max_element(rights.begin(), rights.end()), width);
    EXPECT_EQ(*std::min_element(lefts.begin(), lefts.end()), 0);

    // The opaque cells end where the measure does.
    Clear();
    SetBkColor(dc_, RGB(255, 0, 0));
    RECT rect{0, 0, kWidth, kHeight};
    DrawTextW(dc_, line.data(), static_cast<int>(line.size()), &rect, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    SetBkColor(dc_, kWhite);
    EXPECT_NE(GetPixel(dc_, std::min(width, kWidth) - 1, 0), kWhite);
    if (width < kWidth) {
      EXPECT_EQ(GetPixel(dc_, width, 0), kWhite);
    }

    for (int limit = 0; limit <= width; ++limit) {
      const int fit = Fit(line, limit);
      SCOPED_TRACE(::testing::Message() << "limit " << limit << " fit " << fit);
      EXPECT_LE(Width(std::u16string_view(line).substr(0, static_cast<std::size_t>(fit))), limit);
    }
    EXPECT_EQ(Fit(line, width), static_cast<int>(line.size()));
  }
}

// The plain-text pagination's measurer fits shaped text as GetTextExtentExPointW does.
TEST_F(ShapingTest, MeasurerFitsShapedTextAsTheContext) {
  static const std::u16string kPool =
      u"\u0628\u064A\u062A\u0644\u0627\u0643\u064E\u05D0\u05D1\u05B8 AVTo abe\u0301.,-\t";
  std::mt19937 random(11);
  TextMeasurer measurer(dc_);
  ASSERT_TRUE(measurer.Valid());
  for (int i = 0; i < 300; ++i) {
    std::u16string text;
    const std::size_t units = random() % 60;
    while (text.size() < units) text += kPool[random() % kPool.size()];
    const int maxExtent = static_cast<int>(random() % 300);
    SCOPED_TRACE(::testing::Message() << "text " << i << " max " << maxExtent);
    EXPECT_EQ(measurer.Fit(text.data(), static_cast<int>(text.size()), maxExtent), Fit(text, maxExtent));
  }
}

// A word longer than the limit: its fit F draws within the limit, and the word cut short anywhere
// after F fits F characters again or all of them, never another count. That holds only when the
// width of each prefix a line may end with is that of the prefix shaped alone, whether taken from
// the whole word's shaping (where HarfBuzz allows) or shaped again; the pagination sees a word
// whole where the screen may see it cut short. Words of joining, stacking and marked letters
// across the primary and fallback faces, without spaces.
TEST_F(ShapingTest, WordCutShortAfterItsFitFitsTheSame) {
  static const std::u16string kPool =
      u"\u0628\u064A\u062A\u0644\u0627\u0643\u0645\u064E\u0651\u0915\u094D\u0937\u093F\u0940\u0E01\u0E34"
      u"\u0E48\u0E32\u05E9\u05B8\u05C1\u4E2D\u6587\u0D15\u0D4D\u0D42abe\u0301\u200D\u2065";
  std::mt19937 random(5);
  for (int t = 0; t < 60; ++t) {
    std::u16string text;
    const std::size_t units = 1 + random() % 40;
    while (text.size() < units) text += kPool[random() % kPool.size()];
    const int width = Width(text);
    for (int limit = 0; limit <= width; limit += 3) {
      const int fit = Fit(text, limit);
      SCOPED_TRACE(::testing::Message() << "word " << t << " limit " << limit << " fit " << fit);
      EXPECT_LE(Width(std::u16string_view(text).substr(0, static_cast<std::size_t>(fit))), limit);
      for (std::size_t cut = static_cast<std::size_t>(fit) + 1; cut <= text.size(); ++cut) {
        const int again = Fit(std::u16string_view(text).substr(0, cut), limit);
        EXPECT_TRUE(again == fit || again == static_cast<int>(cut)) << "cut " << cut << " fits " << again;
      }
      if (HasFailure()) return;
    }
  }
}

// A pagination worker measures shaped text while the screen draws it with the same font, which
// meets the text first on those threads.
TEST_F(ShapingTest, ShapedTextMeasuresAlikeOnOtherThreads) {
  const std::u16string texts[] = {
      u"\u0627\u0644\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645 \u0643\u062A\u0627\u0628 "
      u"\u0628\u064A\u062A",
      u"\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD \u05E2\u05D5\u05DC\u05DD and more words here",
      u"cafe\u0301 \u0915\u094D\u0937 \u0E01\u0E34\u0E48 words"};
  std::vector<std::vector<int>> fits(3);
  std::vector<std::thread> workers;
  for (std::size_t w = 0; w < fits.size(); ++w) {
    workers.emplace_back([&, w] {
      HDC dc = CreateCompatibleDC(nullptr);
      HBITMAP bitmap = CreateCompatibleBitmap(dc, kWidth, kHeight);
      SelectObject(dc, bitmap);
      SelectObject(dc, font_);
      TextMeasurer measurer(dc);
      for (int round = 0; round < 20; ++round) {
        for (const std::u16string& text : texts) {
          const int count = static_cast<int>(text.size());
          if (w == 0) {
            RECT rect{0, 0, kWidth, kHeight};
            DrawTextW(dc, text.data(), count, &rect, DT_SINGLELINE | DT_NOPREFIX);
          } else if (round == 0 && w == 1) {
            fits[w].push_back(measurer.Fit(text.data(), count, 120));
          } else if (round == 0) {
            int fit = -1;
            SIZE size{};
            GetTextExtentExPointW(dc, text.data(), count, 120, &fit, nullptr, &size);
            fits[w].push_back(fit);
          }
        }
      }
      DeleteDC(dc);
      DeleteObject(bitmap);
    });
  }
  for (std::thread& worker : workers) worker.join();
  std::vector<int> expected;
  for (const std::u16string& text : texts) expected.push_back(Fit(text, 120));
  EXPECT_EQ(fits[1], expected);
  EXPECT_EQ(fits[2], expected);
}

}  // namespace
