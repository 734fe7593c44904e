/*
 * Tests the platform's drawing calls on the headless device screen and on memory bitmaps: text
 * through DrawTextW, pens and brushes, window-clipped contexts, invalidation and paint order,
 * bitmap copies and screenshots. Results are checked pixel by pixel, through headless::ScreenPixel
 * for the screen and GetPixel for memory contexts. Picture wraps a memory context that holds a
 * white bitmap and a font, and GdiTest holds a screen context for each test. PaintTest adds a
 * window whose procedure logs each message except WM_CREATE into the vector that the global seen
 * points at while that fixture runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/colors.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "support/DeviceFixture.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Defaults to monochrome glyphs, so drawn pixels are pure black or white and comparisons can be
// exact.
LOGFONTW DejaVu(LONG height, BYTE quality = NONANTIALIASED_QUALITY) {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = FW_NORMAL;
  font.lfQuality = quality;
  const std::u16string_view face = u"DejaVu Sans";
  std::copy(face.begin(), face.end(), font.lfFaceName);
  return font;
}

// A white memory bitmap with a DejaVu Sans font selected, to draw text into and read back.
class Picture {
 public:
  // Members initialize in declaration order, and the bitmap is made compatible with dc_, so dc_
  // must stay declared before bitmap_.
  Picture(int width, int height, const LOGFONTW& font)
      : width_(width),
        height_(height),
        dc_(CreateCompatibleDC(nullptr)),
        bitmap_(CreateCompatibleBitmap(dc_, width, height)),
        font_(CreateFontIndirectW(&font)) {
    oldBitmap_ = SelectObject(dc_, bitmap_);
    oldFont_ = SelectObject(dc_, font_);
    const RECT all{0, 0, width, height};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~Picture() {
    // Reselects the context's original font and bitmap before deleting this object's own, then
    // deletes the context.
    SelectObject(dc_, oldFont_);
    SelectObject(dc_, oldBitmap_);
    DeleteObject(font_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  // A copy would delete the same handles a second time.
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  HDC dc() const { return dc_; }
  int Width(std::u16string_view text) const {
    SIZE size{};
    GetTextExtentPoint32W(dc_, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
  }
  std::vector<COLORREF> Pixels() const {
    // Pixels are row-major, at index y * width + x.
    std::vector<COLORREF> pixels;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) pixels.push_back(GetPixel(dc_, x, y));
    }
    return pixels;
  }
  // Draws text from the top-left corner and returns the picture.
  std::vector<COLORREF> Draw(std::u16string_view text, UINT format) {
    RECT rect{0, 0, width_, height_};
    DrawTextW(dc_, text.data(), static_cast<int>(text.size()), &rect, format);
    return Pixels();
  }
  // Whether column x holds anything but white.
  static bool Inked(const std::vector<COLORREF>& pixels, int width, int x) {
    // Starts at index x and steps down the column one row at a time.
    for (std::size_t i = static_cast<std::size_t>(x); i < pixels.size(); i += static_cast<std::size_t>(width)) {
      if (pixels[i] != kWhite) return true;
    }
    return false;
  }

 private:
  int width_;
  int height_;
  HDC dc_;
  HBITMAP bitmap_;
  HFONT font_;
  HGDIOBJ oldBitmap_ = nullptr;
  HGDIOBJ oldFont_ = nullptr;
};

class GdiTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    screen_ = GetDC(nullptr);
    ASSERT_NE(screen_, nullptr);
  }
  void TearDown() override {
    ReleaseDC(nullptr, screen_);
    DeviceTest::TearDown();
  }

  void FillScreen(int stockBrush) {
    // Covers the whole screen, as sized by the device profile.
    const RECT all{0, 0, device().Profile().screenWidth, device().Profile().screenHeight};
    FillRect(screen_, &all, static_cast<HBRUSH>(GetStockObject(stockBrush)));
  }

  HDC screen_ = nullptr;
};

// Measuring and drawing agree also where glyphs come from a fallback face (the CJK characters,
// which the requested face lacks): pagination measures, the screen draws.
TEST_F(GdiTest, DrawTextInksOnlyTheTextsCells) {
  const struct {
    const char* name;
    std::u16string text;
  } cases[] = {{"latin", u"Hello, World"}, {"cjk", u"Mix \u65E5\u672C\u8A9E \uD55C\uAD6D\uC5B4 \u4E2D\u6587"}};
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    FillScreen(WHITE_BRUSH);
    const LOGFONTW request = DejaVu(-20);
    HFONT font = CreateFontIndirectW(&request);
    HGDIOBJ old = SelectObject(screen_, font);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(screen_, text.data(), static_cast<int>(text.size()), &size));
    RECT rect{10, 30, 230, 100};
    // With length -1 the text is read up to its null, and the returned height must equal the
    // measured cell height.
    EXPECT_EQ(DrawTextW(screen_, text.data(), -1, &rect, DT_SINGLELINE | DT_NOPREFIX), size.cy);

    const RECT cells{10, 30, 10 + size.cx, 30 + size.cy};
    int inside = 0;
    int outside = 0;
    // Each non-white screen pixel counts as inside or outside the measured cells; more than 50
    // must fall inside and none outside.
    for (int y = 0; y < device().Profile().screenHeight; ++y) {
      for (int x = 0; x < device().Profile().screenWidth; ++x) {
        if (headless::ScreenPixel(x, y) == kWhite) continue;
        ++(PtInRect(&cells, POINT{x, y}) ? inside : outside);
      }
    }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
    // The last character's ink reaches the end of the measured cells.
    bool lastColumnsInked = false;
    for (int y = cells.top; y < cells.bottom; ++y) {
      for (int x = cells.right - 4; x < cells.right; ++x) lastColumnsInked |= headless::ScreenPixel(x, y) != kWhite;
    }
    EXPECT_TRUE(lastColumnsInked);
    SelectObject(screen_, old);
    DeleteObject(font);
  }
}

TEST_F(GdiTest, BackgroundModeDecidesWhetherTheCellsAreFilled) {
  for (int mode : {OPAQUE, TRANSPARENT}) {
    SCOPED_TRACE(mode);
    Picture picture(60, 30, DejaVu(-20));
    // Each Picture is a new context, so SetBkMode returns OPAQUE, the default, in both passes.
    EXPECT_EQ(SetBkMode(picture.dc(), mode), OPAQUE);
    SetBkColor(picture.dc(), kGreen);
    const int width = picture.Width(u"ii");
    const std::vector<COLORREF> pixels = picture.Draw(u"ii", DT_SINGLELINE);
    TEXTMETRICW metrics{};
    GetTextMetricsW(picture.dc(), &metrics);
    int green = 0;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 60; ++x) {
        const COLORREF pixel = pixels[static_cast<std::size_t>(y * 60 + x)];
        // The cell is the measured width by the font's height. Outside it the bitmap stays white;
        // with OPAQUE each pixel inside is painted, and green appears only in that mode.
        const bool inCell = x < width && y < metrics.tmHeight;
        if (pixel == kGreen) ++green;
        if (!inCell) {
          EXPECT_EQ(pixel, kWhite) << x << "," << y;
        } else if (mode == OPAQUE) {
          EXPECT_NE(pixel, kWhite) << x << "," << y;
        }
      }
    }
    EXPECT_EQ(green > 0, mode == OPAQUE);
  }
}

TEST_F(GdiTest, PrefixesUnderlineUnlessNoPrefix) {
  Picture picture(80, 30, DejaVu(-20));
  const int width = 80;
  const std::vector<COLORREF> plainA = picture.Draw(u"A", DT_SINGLELINE | DT_NOPREFIX);
  Picture underlined(80, 30, DejaVu(-20));
  const std::vector<COLORREF> prefixedA = underlined.Draw(u"&A", DT_SINGLELINE);
  // "&A" draws the A where "A" draws it, plus a line under it.
  std::vector<int> extraRows;
  // Each differing pixel must be white in the plain A, so the prefix only adds ink. The first
  // differing row is the underline, which must be black under the whole width of A.
  for (std::size_t i = 0; i < plainA.size(); ++i) {
    if (plainA[i] == prefixedA[i]) continue;
    EXPECT_EQ(plainA[i], kWhite) << i;
    extraRows.push_back(static_cast<int>(i) / width);
  }
  ASSERT_FALSE(extraRows.empty());
  const int row = extraRows.front();
  for (int x = 0; x < picture.Width(u"A"); ++x) {
    EXPECT_EQ(prefixedA[static_cast<std::size_t>(row * width + x)], kBlack) << x;
  }

  Picture doubled(80, 30, DejaVu(-20));
  Picture single(80, 30, DejaVu(-20));
  // A doubled ampersand draws as one literal ampersand.
  EXPECT_EQ(doubled.Draw(u"&&", DT_SINGLELINE), single.Draw(u"&", DT_SINGLELINE | DT_NOPREFIX));

  // With DT_NOPREFIX the ampersand is drawn as itself, ahead of the A.
  Picture literal(80, 30, DejaVu(-20));
  const std::vector<COLORREF> both = literal.Draw(u"&A", DT_SINGLELINE | DT_NOPREFIX);
  Picture ampersand(80, 30, DejaVu(-20));
  const std::vector<COLORREF> alone = ampersand.Draw(u"&", DT_SINGLELINE | DT_NOPREFIX);
  const int ampersandWidth = picture.Width(u"&");
  // The columns before the ampersand's last one must match the lone ampersand, and the A's middle
  // column must carry ink.
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < ampersandWidth - 1; ++x) {
      EXPECT_EQ(both[static_cast<std::size_t>(y * width + x)], alone[static_cast<std::size_t>(y * width + x)]);
    }
  }
  EXPECT_TRUE(Picture::Inked(both, width, ampersandWidth + picture.Width(u"A") / 2));
}

TEST_F(GdiTest, QualityChoosesAntiAliasedOrMonochromeGlyphs) {
  for (BYTE quality : {CLEARTYPE_COMPAT_QUALITY, NONANTIALIASED_QUALITY, DEFAULT_QUALITY}) {
    SCOPED_TRACE(static_cast<int>(quality));
    Picture picture(120, 30, DejaVu(-20, quality));
    const std::vector<COLORREF> pixels = picture.Draw(u"Wave sign", DT_SINGLELINE);
    const auto greys =
        std::count_if(pixels.begin(), pixels.end(), [](COLORREF c) { return c != kWhite && c != kBlack; });
    const auto blacks = std::count(pixels.begin(), pixels.end(), kBlack);
    EXPECT_GT(blacks, 0);
    // Of the three qualities, only CLEARTYPE_COMPAT_QUALITY gives grey pixels; DEFAULT_QUALITY
    // draws monochrome here, like NONANTIALIASED_QUALITY.
    EXPECT_EQ(greys > 0, quality == CLEARTYPE_COMPAT_QUALITY);
  }
}

TEST_F(GdiTest, WordBreakWrapsAtSpacesAndAlignsLines) {
  Picture picture(100, 100, DejaVu(-20));
  TEXTMETRICW metrics{};
  GetTextMetricsW(picture.dc(), &metrics);
  const std::u16string text = u"ab cd ef";
  const int pair = picture.Width(u"ab cd");
  // A rectangle exactly as wide as ab cd wraps ab cd ef after cd, so DT_CALCRECT reports two lines
  // of height and leaves the width unchanged.
  RECT measure{0, 0, pair, 0};
  EXPECT_EQ(DrawTextW(picture.dc(), text.data(), -1, &measure, DT_WORDBREAK | DT_CALCRECT), 2 * metrics.tmHeight);
  EXPECT_EQ(measure.right, pair);
  EXPECT_EQ(measure.bottom, 2 * metrics.tmHeight);

  // DT_BOTTOM places the text on the last line also without DT_SINGLELINE, as the page indicator
  // relies on.
  RECT corner{0, 0, 100, 100};
  // With DT_BOTTOM the result is the offset from the rectangle's top to the bottom of the text,
  // here 100; all ink must fall in the bottom-right cell of x.
  EXPECT_EQ(DrawTextW(picture.dc(), u"x", -1, &corner, DT_BOTTOM | DT_RIGHT), 100);
  const RECT cell{100 - picture.Width(u"x"), 100 - metrics.tmHeight, 100, 100};
  const std::vector<COLORREF> pixels = picture.Pixels();
  int inside = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      if (pixels[static_cast<std::size_t>(y * 100 + x)] == kWhite) continue;
      EXPECT_TRUE(PtInRect(&cell, POINT{x, y})) << x << "," << y;
      ++inside;
    }
  }
  EXPECT_GT(inside, 0);
}

TEST_F(GdiTest, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  HBRUSH brush = CreateSolidBrush(kBlue);
  HGDIOBJ oldPen = SelectObject(screen_, pen);
  HGDIOBJ oldBrush = SelectObject(screen_, brush);
  // A fresh screen context holds the stock black pen and white brush.
  EXPECT_EQ(oldPen, GetStockObject(BLACK_PEN));
  EXPECT_EQ(oldBrush, GetStockObject(WHITE_BRUSH));
  // Right and bottom are exclusive: the rectangle from (10,10) to (20,15) is outlined in red over
  // x 10 to 19 and y 10 to 14 and filled with blue inside.
  ASSERT_TRUE(Rectangle(screen_, 10, 10, 20, 15));
  // A two-pixel-high rectangle is all outline, as the position bar draws it.
  ASSERT_TRUE(Rectangle(screen_, 30, 10, 40, 12));
  SelectObject(screen_, GetStockObject(NULL_PEN));
  // With NULL_PEN only the fill is drawn, one pixel short at the right and bottom: (50,10) to
  // (58,13) is blue, while (59,12) and (55,14) are white.
  ASSERT_TRUE(Rectangle(screen_, 50, 10, 60, 15));

  struct Case {
    int x, y;
    COLORREF color;
  } cases[] = {
      {10, 10, kRed},   {19, 14, kRed},   {19, 10, kRed},   {15, 12, kBlue},  {20, 12, kWhite},
      {15, 15, kWhite}, {30, 10, kRed},   {39, 11, kRed},   {35, 12, kWhite}, {50, 10, kBlue},
      {58, 13, kBlue},  {59, 12, kWhite}, {55, 14, kWhite},
  };
  for (const Case& c : cases) EXPECT_EQ(headless::ScreenPixel(c.x, c.y), c.color) << c.x << "," << c.y;

  SelectObject(screen_, oldPen);
  SelectObject(screen_, oldBrush);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(brush));
  // A second delete of the same pen fails.
  EXPECT_FALSE(DeleteObject(pen));
}

TEST_F(GdiTest, WindowContextsDrawClippedToTheirWindow) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &DefWindowProcW;
  wc.lpszClassName = u"PLAIN";
  ASSERT_NE(RegisterClassW(&wc), 0);
  // The parent is at (20,40), and the child sits at (10,10) within it, 30 by 20.
  HWND parent = CreateWindowExW(0, u"PLAIN", u"", 0, 20, 40, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowExW(0, u"PLAIN", u"", WS_CHILD, 10, 10, 30, 20, parent, nullptr, nullptr, nullptr);
  HDC dc = GetDC(child);
  const RECT huge{-100, -100, 500, 500};
  // The fill is clipped to the child: GetPixel at (0,0) is black, while x 30 lies past the child's
  // width and gives CLR_INVALID.
  FillRect(dc, &huge, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(GetPixel(dc, 0, 0), kBlack);
  EXPECT_EQ(GetPixel(dc, 30, 0), CLR_INVALID);
  ReleaseDC(child, dc);
  // The child sits at (30, 50) on the screen.
  EXPECT_EQ(headless::ScreenPixel(30, 50), kBlack);
  EXPECT_EQ(headless::ScreenPixel(59, 69), kBlack);
  // The child's screen pixels end at x 59 and y 69.
  EXPECT_EQ(headless::ScreenPixel(60, 50), kWhite);
  EXPECT_EQ(headless::ScreenPixel(30, 70), kWhite);
  EXPECT_EQ(headless::ScreenPixel(29, 50), kWhite);
}

// Points at the running PaintTest's log and is null otherwise, so RecordingProc records nothing
// outside that fixture.
std::vector<UINT>* seen = nullptr;

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (seen != nullptr && message != WM_CREATE) seen->push_back(message);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class PaintTest : public GdiTest {
 protected:
  void SetUp() override {
    GdiTest::SetUp();
    // Set before the window is made; RecordingProc leaves out WM_CREATE.
    seen = &log_;
    WNDCLASSW wc{};
    wc.lpfnWndProc = &RecordingProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = u"PAINTED";
    ASSERT_NE(RegisterClassW(&wc), 0);
    hwnd_ = CreateWindowExW(0, u"PAINTED", u"", 0, 0, 20, 240, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd_, nullptr);
    // The screen is black, so any erase with the white class brush shows.
    FillScreen(BLACK_BRUSH);
  }
  void TearDown() override {
    // Cleared before the log is destroyed, so later messages are not written into it.
    seen = nullptr;
    GdiTest::TearDown();
  }

  std::vector<UINT> log_;
  HWND hwnd_ = nullptr;
};

TEST_F(PaintTest, PaintComesAfterPostedMessagesAndBeforeTimers) {
  struct Case {
    BOOL erase;
    std::vector<UINT> messages;
    COLORREF painted;
  } cases[] = {
      {TRUE, {WM_USER, WM_PAINT, WM_ERASEBKGND, WM_TIMER}, kWhite},
      {FALSE, {WM_USER, WM_PAINT, WM_TIMER}, kBlack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.erase);
    log_.clear();
    FillScreen(BLACK_BRUSH);
    SetTimer(hwnd_, 1, 100, nullptr);
    // Moving the virtual clock 100 ms ahead makes the timer due. The pump then dispatches the
    // posted WM_USER, then WM_PAINT, with WM_ERASEBKGND after it when erasing was asked for, and
    // WM_TIMER last.
    headless::Backend().Virtual().Set(headless::Backend().Virtual().Now() + std::chrono::milliseconds(100));
    const RECT part{10, 10, 50, 30};
    ASSERT_TRUE(InvalidateRect(hwnd_, &part, c.erase));
    PostMessageW(hwnd_, WM_USER, 0, 0);
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(hwnd_, &update, FALSE));
    EXPECT_TRUE(EqualRect(&update, &part));

    headless::PumpUntilIdle();
    KillTimer(hwnd_, 1);
    EXPECT_EQ(log_, c.messages);
    // Painting validates the window, leaving no update region.
    EXPECT_FALSE(GetUpdateRect(hwnd_, &update, FALSE));
    // Erasing covers the update rectangle only: the window sits 20 pixels down the screen.
    EXPECT_EQ(headless::ScreenPixel(10, 30), c.painted);
    EXPECT_EQ(headless::ScreenPixel(49, 49), c.painted);
    EXPECT_EQ(headless::ScreenPixel(50, 30), kBlack);
    EXPECT_EQ(headless::ScreenPixel(10, 29), kBlack);
  }
}

TEST_F(PaintTest, UpdatesMergeAndValidateOrPaintAtOnce) {
  const RECT a{0, 0, 10, 10};
  const RECT b{20, 30, 40, 50};
  InvalidateRect(hwnd_, &a, FALSE);
  InvalidateRect(hwnd_, &b, TRUE);
  RECT update{};
  ASSERT_TRUE(GetUpdateRect(hwnd_, &update, FALSE));
  // The update rectangle is the bounding box of both invalidated parts.
  const RECT merged{0, 0, 40, 50};
  EXPECT_TRUE(EqualRect(&update, &merged));

  ValidateRect(hwnd_, &a);
  EXPECT_TRUE(GetUpdateRect(hwnd_, &update, FALSE)) << "a part of the update stays to be painted";
  // Validating a leaves part of b's area pending, and validating with null clears the rest.
  ValidateRect(hwnd_, nullptr);
  EXPECT_FALSE(GetUpdateRect(hwnd_, &update, FALSE));
  EXPECT_EQ(headless::PumpUntilIdle(), 0);

  // RDW_UPDATENOW paints before returning, so the log holds WM_PAINT and WM_ERASEBKGND without a
  // pump. The window's bottom-right pixel (239,219) turns white, while the row above the window
  // stays black.
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  EXPECT_EQ(log_, (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
  EXPECT_EQ(headless::ScreenPixel(239, 219), kWhite);
  EXPECT_EQ(headless::ScreenPixel(0, 19), kBlack);
  EXPECT_EQ(headless::PumpUntilIdle(), 0);
}

TEST_F(GdiTest, BitmapsStretchAndSkipTheTransparentColour) {
  // 0x00RRGGBB words, top row first: red, green / blue, white.
  const std::uint32_t bits[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, bits);
  ASSERT_NE(bitmap, nullptr);
  BITMAP info{};
  ASSERT_EQ(GetObjectW(bitmap, sizeof(info), &info), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(info.bmWidth, 2);
  EXPECT_EQ(info.bmHeight, 2);

  HDC memory = CreateCompatibleDC(screen_);
  HGDIOBJ old = SelectObject(memory, bitmap);
  EXPECT_EQ(GetPixel(memory, 1, 0), kGreen);
  EXPECT_EQ(GetPixel(memory, 0, 1), kBlue);
  // Coordinates past the bitmap give CLR_INVALID.
  EXPECT_EQ(GetPixel(memory, 2, 0), CLR_INVALID);

  FillScreen(BLACK_BRUSH);
  // Each source pixel becomes a 4 by 3 block: red at x 10 to 13 and y 10 to 12, green to its
  // right, blue below it, and white at x 14 to 17 and y 13 to 15; (18,15) and (17,16) lie outside.
  ASSERT_TRUE(StretchBlt(screen_, 10, 10, 8, 6, memory, 0, 0, 2, 2, SRCCOPY));
  // Doubled to 4 by 4 with white skipped, so the lower-right 2 by 2 block keeps the black screen.
  // The next call takes the bitmap handle itself and skips red.
  ASSERT_TRUE(TransparentImage(screen_, 30, 10, 4, 4, memory, 0, 0, 2, 2, kWhite));
  ASSERT_TRUE(TransparentImage(screen_, 40, 10, 2, 2, bitmap, 0, 0, 2, 2, kRed));
  struct Case {
    int x, y;
    COLORREF color;
  } cases[] = {
      {10, 10, kRed},   {13, 12, kRed},   {14, 10, kGreen}, {17, 12, kGreen}, {10, 13, kBlue},
      {17, 15, kWhite}, {18, 15, kBlack}, {17, 16, kBlack}, {30, 10, kRed},   {33, 11, kGreen},
      {31, 13, kBlue},  {32, 12, kBlack}, {33, 13, kBlack}, {40, 10, kBlack}, {41, 10, kGreen},
  };
  for (const Case& c : cases) EXPECT_EQ(headless::ScreenPixel(c.x, c.y), c.color) << c.x << "," << c.y;

  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
}

TEST_F(GdiTest, ScreenshotReloadsAsTheSamePicture) {
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(12, 34, 56));
  HGDIOBJ old = SelectObject(screen_, pen);
  // The 2-pixel pen colours (6,6), which is checked later in the reloaded picture.
  Rectangle(screen_, 5, 5, 120, 80);
  SelectObject(screen_, old);
  DeleteObject(pen);
  RECT text{10, 100, 230, 200};
  DrawTextW(screen_, u"Screenshot", -1, &text, DT_CENTER | DT_WORDBREAK);

  TempDir dir;
  const std::filesystem::path file = dir.Path() / "screen.png";
  // The saved PNG must reload at screen size with each pixel equal to the screen's; a missing file
  // gives null.
  ASSERT_TRUE(headless::SaveScreenshot(file));
  HBITMAP reloaded = LoadBitmapFromFile(file);
  ASSERT_NE(reloaded, nullptr);
  EXPECT_EQ(LoadBitmapFromFile(dir.Path() / "missing.png"), nullptr);

  const int width = device().Profile().screenWidth;
  const int height = device().Profile().screenHeight;
  BITMAP info{};
  GetObjectW(reloaded, sizeof(info), &info);
  EXPECT_EQ(info.bmWidth, width);
  EXPECT_EQ(info.bmHeight, height);
  HDC memory = CreateCompatibleDC(screen_);
  HGDIOBJ oldBitmap = SelectObject(memory, reloaded);
  int differences = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) differences += GetPixel(memory, x, y) != headless::ScreenPixel(x, y);
  }
  EXPECT_EQ(differences, 0);
  EXPECT_EQ(GetPixel(memory, 6, 6), RGB(12, 34, 56));
  SelectObject(memory, oldBitmap);
  DeleteDC(memory);
  DeleteObject(reloaded);
}

}  // namespace
