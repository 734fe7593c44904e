/*
 * Checks TextMeasurer against the device's own GetTextExtentExPointW: fits over random text of
 * many character kinds, single-character advances, keeping its font after the context changes
 * font, behaviour on a null or deleted context, and agreement across threads. The fixture gives
 * each test a memory context. It keeps every font the test creates and deletes them in TearDown
 * after the context is gone. Random generators have fixed seeds, so a failing text can be
 * reproduced from the traced index.
 */
#include "platform/TextMeasurer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/font.h"
#include "support/DeviceFixture.h"

namespace {

// A negative height asks for that character height in pixels. The face is copied with no
// terminator, which relies on font{} having zeroed lfFaceName, so face must be shorter than the
// 32-unit array.
LOGFONTW Request(LONG height, std::u16string_view face = u"DejaVu Sans") {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = FW_NORMAL;
  font.lfQuality = CLEARTYPE_COMPAT_QUALITY;
  std::copy(face.begin(), face.end(), font.lfFaceName);
  return font;
}

// Characters of every kind the measuring treats apart: ASCII, Latin-1, controls and NUL, a tab,
// zero-width format characters, Greek and CJK, surrogate pairs, lone surrogates.
std::u16string RandomText(std::mt19937& random, std::size_t units) {
  // Common letters and spaces are repeated so they are drawn more often. Each draw from the pool
  // adds exactly one unit.
  static const std::u16string kPool =
      u"aaaaeeeiiimmmWW    ,.;:-\t\n\r\u00E9\u00DF\u00FF\u00A0\u0080\u0001\u00AD\u200B\u2014\u03A9\u4E2D\uFEFF";
  std::u16string text;
  // The loop stops once the size reaches units. A run of NULs can overshoot by up to 118 units and
  // a surrogate pair by one, and units of 0 gives empty text.
  while (text.size() < units) {
    // Each of the four special cases comes up 1 time in 20, and the other 16 in 20 draw from the
    // pool.
    switch (random() % 20) {
      case 0:
        text += u"\U0001D11E";
        break;  // a surrogate pair
      case 1:
        text += u'\xD834';
        break;  // a lone high surrogate
      case 2:
        text += u'\xDD1E';
        break;  // a lone low surrogate
      case 3:
        text += std::u16string(random() % 120, u'\0');
        break;  // a run without width
      default:
        text += kPool[random() % kPool.size()];
    }
  }
  return text;
}

class TextMeasurerTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    dc_ = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc_, nullptr);
  }
  void TearDown() override {
    // The context goes first so that no font is still selected into it when the fonts are deleted.
    DeleteDC(dc_);
    for (HFONT font : fonts_) DeleteObject(font);
    DeviceTest::TearDown();
  }
  // Only the last font passed to Use stays selected in dc_. Earlier ones are swapped out but stay
  // in fonts_ until TearDown.
  HFONT Use(const LOGFONTW& request) {
    HFONT font = CreateFontIndirectW(&request);
    EXPECT_NE(font, nullptr);
    fonts_.push_back(font);
    SelectObject(dc_, font);
    return font;
  }
  int DeviceFit(std::u16string_view text, int maxExtent) {
    int fit = -1;
    SIZE size{};
    EXPECT_TRUE(
        GetTextExtentExPointW(dc_, text.data(), static_cast<int>(text.size()), maxExtent, &fit, nullptr, &size));
    return fit;
  }

  HDC dc_ = nullptr;
  std::vector<HFONT> fonts_;
};

TEST_F(TextMeasurerTest, FitsAsGetTextExtentExPointW) {
  std::mt19937 random(7);
  // A normal size, a tiny one and a large one. The measurer is built after each selection, so it
  // measures that font.
  for (LONG height : {-20, -4, -60}) {
    Use(Request(height));
    TextMeasurer measurer(dc_);
    ASSERT_TRUE(measurer.Valid());
    for (int i = 0; i < 400; ++i) {
      const std::u16string text = RandomText(random, random() % 200);
      // maxExtent runs from -5 to 394, so negative and zero limits are compared too.
      const int maxExtent = static_cast<int>(random() % 400) - 5;
      SCOPED_TRACE(::testing::Message() << "height " << height << " text " << i << " max " << maxExtent);
      EXPECT_EQ(measurer.Fit(text.data(), static_cast<int>(text.size()), maxExtent), DeviceFit(text, maxExtent));
    }
  }
}

TEST_F(TextMeasurerTest, AdvancesAreTheWidthsOfSingleCharacters) {
  Use(Request(-20));
  TextMeasurer measurer(dc_);
  ASSERT_TRUE(measurer.Valid());
  const std::u16string_view characters[] = {u"a",      u"W",      u" ",      u"\t",         u"\n",    {u"\0", 1},
                                            u"\u00E9", u"\u200B", u"\u4E2D", u"\U0001D11E", u"\xD834"};
  for (std::u16string_view c : characters) {
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc_, c.data(), static_cast<int>(c.size()), &size));
    // Joins a surrogate pair into its code point: D834 DD1E gives 0x10000 + (0x34 << 10) + 0x11E =
    // 0x1D11E. A lone surrogate, of size 1, is taken as its own unit value.
    const char32_t code = c.size() == 2 ? 0x10000 + ((c[0] - 0xD800) << 10) + (c[1] - 0xDC00) : c[0];
    EXPECT_EQ(measurer.Advance(code), size.cx) << static_cast<std::uint32_t>(code);
  }
  // Latin-1 advances become known as they are met.
  EXPECT_EQ(measurer.LatinAdvances()[u'a'], measurer.Advance(u'a'));
  EXPECT_EQ(measurer.LatinAdvances()[u'\u00FE'], TextMeasurer::kUnknown);
  EXPECT_TRUE(measurer.AdvancesNeverNegative());
}

TEST_F(TextMeasurerTest, KeepsTheFontItWasMadeWith) {
  HFONT font = Use(Request(-20));
  const std::u16string text = u"The quick brown fox jumps over the lazy dog";
  const int fit = DeviceFit(text, 120);
  TextMeasurer measurer(dc_);
  Use(Request(-40));
  // Guards the test: if the larger font fit as many characters, the later check could not tell the
  // two fonts apart.
  ASSERT_NE(DeviceFit(text, 120), fit);
  DeleteObject(font);
  // The first font was deleted by hand, so it is taken out of fonts_ to keep TearDown from
  // deleting it again.
  fonts_.erase(fonts_.begin());
  EXPECT_EQ(measurer.Fit(text.data(), static_cast<int>(text.size()), 120), fit);
}

TEST_F(TextMeasurerTest, DeadContextGivesAMeasurerThatMeasuresNothing) {
  const std::u16string text = u"words";
  TextMeasurer none(nullptr);
  EXPECT_FALSE(none.Valid());
  // A measurer with no context reports -1 for any text.
  EXPECT_EQ(none.Fit(text.data(), static_cast<int>(text.size()), 100), -1);
  HDC dc = CreateCompatibleDC(nullptr);
  DeleteDC(dc);
  EXPECT_FALSE(TextMeasurer(dc).Valid());
  // A new context measures with the stock font, as GetTextExtentExPointW does.
  TextMeasurer stock(dc_);
  ASSERT_TRUE(stock.Valid());
  EXPECT_EQ(stock.Fit(text.data(), static_cast<int>(text.size()), 20), DeviceFit(text, 20));
  // A negative length gives -1 even from a valid measurer.
  EXPECT_EQ(stock.Fit(text.data(), -1, 20), -1);
}

// Measurers learn advances through the font table's lock while contexts on other threads measure
// and learn with the same font.
TEST_F(TextMeasurerTest, MeasurersOnOtherThreadsMeasureAlike) {
  HFONT font = Use(Request(-18));
  std::mt19937 random(11);
  std::vector<std::u16string> texts;
  std::vector<int> expected;
  for (int i = 0; i < 50; ++i) texts.push_back(RandomText(random, 150));
  {
    // Expected fits from a second font of the same request, so that the shared font learns its
    // advances only on the threads.
    HDC other = CreateCompatibleDC(nullptr);
    LOGFONTW request = Request(-18);
    HFONT twin = CreateFontIndirectW(&request);
    SelectObject(other, twin);
    for (const std::u16string& text : texts) {
      int fit = 0;
      SIZE size{};
      GetTextExtentExPointW(other, text.data(), static_cast<int>(text.size()), 150, &fit, nullptr, &size);
      expected.push_back(fit);
    }
    DeleteDC(other);
    DeleteObject(twin);
  }
  std::vector<std::vector<int>> fits(4);
  std::vector<std::thread> workers;
  for (std::size_t w = 0; w < fits.size(); ++w) {
    // Even workers measure with TextMeasurer and odd workers call the device directly. Every
    // worker selects the one shared font into its own screen context, so learning on one thread
    // races with measuring on the others.
    workers.emplace_back([&, w] {
      HDC dc = GetDC(nullptr);
      SelectObject(dc, font);
      if (w % 2 == 0) {
        TextMeasurer measurer(dc);
        for (const std::u16string& text : texts) {
          fits[w].push_back(measurer.Fit(text.data(), static_cast<int>(text.size()), 150));
        }
      } else {
        for (const std::u16string& text : texts) {
          int fit = 0;
          SIZE size{};
          GetTextExtentExPointW(dc, text.data(), static_cast<int>(text.size()), 150, &fit, nullptr, &size);
          fits[w].push_back(fit);
        }
      }
      ReleaseDC(nullptr, dc);
    });
  }
  for (std::thread& worker : workers) worker.join();
  // Both paths on every thread must match the fits from the separate twin font.
  for (const std::vector<int>& f : fits) EXPECT_EQ(f, expected);
}

}  // namespace
