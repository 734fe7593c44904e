// The About screen: its pages and soft keys, its composed background and its failure paths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/AboutDialog.h"
#include "platform/headless/HeadlessShell.h"
#include "platform/headless/InputScript.h"
#include "platform/platform.h"
#include "resources/ResourceIds.h"
#include "resources/Resources.h"
#include "support/DeviceFixture.h"
#include "support/ScopedEnv.h"

namespace {

namespace fs = std::filesystem;

// Directory of the resources that ship with the viewer, taken from the build. Tests point
// FOLIAN_DATA_DIR at it so the About screen loads the real bitmaps, and ShippedBitmap reads the
// same files directly to compare against.
const fs::path kShippedResources = FOLIAN_RESOURCE_DIR;

// The viewer's resources without its soft-key bars.
struct NoBars final : ResourceProvider {
  // Only strings and dialogs are forwarded to the viewer's resources; every other lookup comes
  // from ResourceProvider's own versions. The test that uses this expects the About screen then to
  // find no soft-key bar and to refuse to open.
  std::optional<std::u16string_view> String(UINT id) const override { return ViewerResources().String(id); }
  const DialogTemplate* Dialog(UINT id) const override { return ViewerResources().Dialog(id); }
};

// A bitmap with a memory context to read its pixels.
class Picture {
 public:
  // Selects the bitmap into a memory context so GetPixel can read it. The context's previous
  // object is kept so the destructor can select it back before deleting the context. The bitmap is
  // not owned here.
  explicit Picture(HBITMAP bitmap) : dc_(CreateCompatibleDC(nullptr)) { old_ = SelectObject(dc_, bitmap); }
  ~Picture() {
    // Putting the old object back first releases the bitmap from the context before the context is
    // deleted.
    SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// A bitmap loaded from the shipped resource directory. Its BITMAP header is filled only when
// loading succeeded; otherwise info stays zeroed and Size reports {0, 0}.
struct ShippedBitmap {
  explicit ShippedBitmap(const char* name) : bitmap(LoadBitmapFromFile(kShippedResources / name)) {
    if (bitmap != nullptr) GetObjectW(bitmap, sizeof(info), &info);
  }
  ~ShippedBitmap() { DeleteObject(bitmap); }
  ShippedBitmap(const ShippedBitmap&) = delete;
  ShippedBitmap& operator=(const ShippedBitmap&) = delete;
  HBITMAP bitmap;
  BITMAP info{};
};

using Extent = std::pair<LONG, LONG>;
// Width and height as one pair, so a single EXPECT_EQ checks both and prints both on failure.
Extent Size(const BITMAP& info) { return {info.bmWidth, info.bmHeight}; }

// Registers the viewer's full resources after the device fixture starts; cases that need other
// resources register their own over them.
class AboutTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    RegisterResources(nullptr, &ViewerResources());
  }
  std::vector<std::u16string> Captions() const { return headless::SoftKeyCaptions(); }
};

// Pages turn forward with the first soft key, Down and Right, and back with Left and Up, wrapping
// at both ends. Once the last page has been shown, the key reads "Done" and stays that way, and
// pressing it closes the screen.
TEST_F(AboutTest, PagesWrapBothWaysAndNextTurnsIntoDone) {
  const ScopedEnv data("FOLIAN_DATA_DIR", kShippedResources.string());
  AboutRequest request{};
  request.size = 136;
  request.pages[0] = u"Folian Mobile";
  request.pages[1] = u"Second";
  request.pages[2] = u"Third";

  struct Seen {
    DWORD page;
    std::vector<std::u16string> captions;
  };
  std::vector<Seen> seen;
  // Each step notes what the previous key left on screen before pressing its own key.
  auto record = [&] {
    seen.push_back({request.currentPage, headless::SoftKeyCaptions()});
    return true;
  };
  std::vector<InputStep> steps;
  // The first step waits for the About title, so the first record is taken only once the screen is
  // up.
  steps.push_back(InputStep{VK_TSOFT1, u"", [&] { return headless::TitleText() == u"About" && record(); }, {}, {}});
  // Each later step records the page left by the previous key and then presses its own key, so
  // seen ends with six entries.
  for (UINT key : {VK_DOWN, VK_RIGHT, VK_LEFT, VK_UP, VK_TSOFT1}) steps.push_back(InputStep{key, u"", record, {}, {}});
  headless::QueueInput(std::move(steps));

  EXPECT_TRUE(ShowAboutDialog(&request));
  const std::vector<std::u16string> next{u"Next", u"Menu"};
  const std::vector<std::u16string> done{u"Done", u"Menu"};
  ASSERT_EQ(seen.size(), 6u);
  // Traced: start 0; Next gives 1; Down gives 2; Right wraps to 0; Left wraps back to 2; Up gives
  // 1. The last soft-key press happens after the sixth record.
  const DWORD pages[] = {0, 1, 2, 0, 2, 1};
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].page, pages[i]) << "step " << i;
    // The first three records come before the last page was reached, so they show "Next". From the
    // wrap back to page 0 onward, the caption is "Done".
    EXPECT_EQ(seen[i].captions, i < 3 ? next : done) << "step " << i;
  }
}

// The viewer's resources with a web address for the About screen.
struct WithAddress final : ResourceProvider {
  // Answers IDS_WEBSITE with an address of its own and forwards every other string id.
  std::optional<std::u16string_view> String(UINT id) const override {
    return id == IDS_WEBSITE ? std::optional<std::u16string_view>(u"https://example.org/folian/")
                             : ViewerResources().String(id);
  }
  const DialogTemplate* Dialog(UINT id) const override { return ViewerResources().Dialog(id); }
  // The remaining lookups forward too, so this provider differs from the shipped resources only by
  // the address.
  std::optional<std::span<const MenuItemResource>> Menu(UINT id) const override { return ViewerResources().Menu(id); }
  std::span<const BYTE> RcData(UINT id) const override { return ViewerResources().RcData(id); }
  std::optional<fs::path> BitmapFile(UINT id) const override { return ViewerResources().BitmapFile(id); }
};

// The shipped texts name the licence and no placeholder address; with an address the screen has a
// web page and "Visit Website" opens it; without one it has neither. Back closes it.
TEST_F(AboutTest, TheWebSiteIsOfferedOnlyWithAnAddress) {
  const ScopedEnv data("FOLIAN_DATA_DIR", kShippedResources.string());
  WithAddress withAddress;
  struct Case {
    const char* name;
    const ResourceProvider* resources;
    std::vector<std::u16string> menu;
    std::vector<std::vector<std::string>> launched;
  };
  // The shipped texts give a three-entry menu. With an address, "Visit Website" becomes the third
  // entry, which the '3' key below chooses, and one launch of the opener with that address is
  // expected.
  const Case cases[] = {
      {"shipped", &ViewerResources(), {u"Done", u"Next", u"Help"}, {}},
      {"with an address",
       &withAddress,
       {u"Done", u"Next", u"Visit Website", u"Help"},
       {{"xdg-open", "https://example.org/folian/"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegisterResources(nullptr, c.resources);
    // LaunchedCommands accumulates across cases. Only the entries after this index belong to the
    // current case.
    const auto launchedBefore = static_cast<std::ptrdiff_t>(headless::LaunchedCommands().size());
    std::vector<std::u16string> menu;
    // The menu is looked at, then left with Back or used for "Visit Website"; Back closes the screen.
    std::vector<InputStep> steps{InputStep{VK_TSOFT2, u"", [] { return headless::TitleText() == u"About"; }, {}, {}},
                                 InputStep{0,
                                           u"",
                                           [&] {
                                             // This step presses no key; it only waits until the
                                             // menu shows entries and keeps a copy of them.
                                             menu = headless::MenuEntries();
                                             return !menu.empty();
                                           },
                                           {},
                                           {}}};
    // Without an address, Back leaves the menu. With one, '3' picks "Visit Website". In both cases
    // the next Back closes the screen.
    steps.push_back(InputStep{c.launched.empty() ? VK_TBACK : UINT{'3'}, u"", {}, {}, {}});
    steps.push_back(InputStep{VK_TBACK, u"", {}, {}, {}});
    headless::QueueInput(std::move(steps));
    EXPECT_TRUE(ShowAboutBox(nullptr, nullptr, u"Folian Mobile 2.0"));
    EXPECT_EQ(menu, c.menu);
    EXPECT_EQ(std::vector(headless::LaunchedCommands().begin() + launchedBefore, headless::LaunchedCommands().end()),
              c.launched);
    // Neither the launch nor the close may be reported as a failure.
    EXPECT_TRUE(headless::Backend().MessageBoxes().empty());
  }
  // value_or turns a missing string into an empty one, so the first check fails instead of the
  // optional throwing.
  const std::u16string legal(ViewerResources().String(IDS_ABOUT_LEGAL).value_or(u""));
  EXPECT_NE(legal.find(u"GNU General Public License, version 2 or (at your option) any later version"),
            std::u16string::npos);
  EXPECT_EQ(legal.find(u"All rights reserved"), std::u16string::npos);
}

// Closing the viewer under the About screen (the screen destroyed with its owner, or a quit) is not
// a failure to open it.
TEST_F(AboutTest, ClosingTheViewerUnderTheScreenIsNoFailure) {
  const ScopedEnv data("FOLIAN_DATA_DIR", kShippedResources.string());
  struct Case {
    const char* name;
    std::function<void()> close;
  };
  // One case destroys the screen's window before quitting, as the main window's end does; the
  // other only posts a quit.
  const Case cases[] = {
      // As the main window's end does: its owned screen destroyed, then the quit.
      {"destroyed",
       [] {
         DestroyWindow(headless::TopDialog());
         PostQuitMessage(0);
       }},
      {"quit", [] { PostQuitMessage(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::QueueInput({InputStep{0, u"", [] { return headless::TitleText() == u"About"; }, {}, c.close}});
    // Ending this way makes ShowAboutBox return false, yet no message box may appear.
    EXPECT_FALSE(ShowAboutBox(nullptr, nullptr, u"Folian Mobile 2.0"));
    EXPECT_TRUE(headless::Backend().MessageBoxes().empty());
    MSG quit{};
    // Removes any WM_QUIT still queued, so it cannot end the next case's screen or a later test.
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
}

// With NoBars the screen cannot get its soft keys. ShowAboutBox returns false and shows exactly
// one OK box with the About caption.
TEST_F(AboutTest, WithoutItsSoftKeyBarTheScreenSaysItCannotOpen) {
  NoBars module;
  RegisterResources(nullptr, &module);
  EXPECT_FALSE(ShowAboutBox(nullptr, nullptr, u"Folian Mobile 2.0"));
  ASSERT_EQ(headless::Backend().MessageBoxes().size(), 1u);
  const RecordedMessageBox& box = headless::Backend().MessageBoxes().front();
  EXPECT_EQ(box.text, u"Unable to open About Screen.");
  EXPECT_EQ(box.caption, u"About");
  EXPECT_EQ(box.type, MB_OK);
}

TEST_F(AboutTest, BackgroundStretchesThePictureAndKeepsTheLogoAtTheBottomRight) {
  const ScopedEnv data("FOLIAN_DATA_DIR", kShippedResources.string());
  const ShippedBitmap background("about-background.png");
  const ShippedBitmap strip("about-strip.png");
  const ShippedBitmap logo("about-logo.png");
  ASSERT_NE(logo.bitmap, nullptr);
  // The shipped sizes are pinned, because the logo's 104 x 35 and the strip's 35 rows are used as
  // literal offsets below.
  EXPECT_EQ(Size(background.info), Extent(174, 220));
  EXPECT_EQ(Size(strip.info), Extent(1, 35));
  EXPECT_EQ(Size(logo.info), Extent(104, 35));
  const Picture backgroundPixels(background.bitmap);
  const Picture stripPixels(strip.bitmap);
  const Picture logoPixels(logo.bitmap);
  // Logo pixels in the colour of its top-left corner are not drawn; the strip shows through them.
  const COLORREF key = logoPixels.At(0, 0);
  // A logo pixel that is drawn, and one of the key colour that lets the strip show.
  POINT drawn{-1, -1};
  // Scans row by row for the first pixel that differs from the key colour. Both loop conditions
  // stop the scan as soon as one is found.
  for (int y = 0; y < 35 && drawn.x < 0; ++y) {
    for (int x = 0; x < 104 && drawn.x < 0; ++x) {
      if (logoPixels.At(x, y) != key) drawn = {x, y};
    }
  }
  // Without a drawn pixel, the check at the logo's position below would test nothing.
  ASSERT_GE(drawn.x, 0);

  // One client area larger than the 174 x 220 picture in both directions, and one wider but
  // shorter, so the picture must stretch both ways.
  for (SIZE client : {SIZE{240, 276}, SIZE{176, 180}}) {
    const auto composed = ComposeAboutBackground(nullptr, client.cx, client.cy);
    ASSERT_NE(composed, nullptr);
    EXPECT_EQ(composed->TextTop(), 8);
    // The text band runs from 8 down to the top of the 35-row strip. For example, 276 - 35 = 241,
    // and 180 - 35 = 145.
    EXPECT_EQ(composed->TextBottom(), client.cy - 35);
    const Picture pixels(composed->Bitmap());
    EXPECT_EQ(pixels.At(0, 0), backgroundPixels.At(0, 0));
    // The client's right edge shows the picture's last column, 173, so the picture spans the full
    // width.
    EXPECT_EQ(pixels.At(client.cx - 1, 0), backgroundPixels.At(173, 0));
    // The bottom-left corner shows the strip's bottom row. The 1-pixel-wide strip is stretched
    // along the bottom 35 rows.
    EXPECT_EQ(pixels.At(0, client.cy - 1), stripPixels.At(0, 34));
    // The logo sits flush in the bottom-right corner, for example at 240 - 104 = 136 and 276 - 35
    // = 241.
    const int logoLeft = client.cx - 104;
    const int logoTop = client.cy - 35;
    EXPECT_EQ(pixels.At(logoLeft, logoTop), stripPixels.At(0, 0)) << "the key colour is left out";
    EXPECT_EQ(pixels.At(logoLeft + drawn.x, logoTop + drawn.y), logoPixels.At(drawn.x, drawn.y));
  }
}

// With no bitmaps found, the background is still composed. Without a strip, the text band reaches
// the full height of 276, and the undrawn corner is black. A zero width gives no background at
// all. The screen still opens and closes with Back without any message box.
TEST_F(AboutTest, MissingBitmapsLeaveTheirLayersOut) {
  TempDir empty;
  const ScopedEnv data("FOLIAN_DATA_DIR", empty.Path().string());
  const auto composed = ComposeAboutBackground(nullptr, 240, 276);
  ASSERT_NE(composed, nullptr);
  EXPECT_EQ(composed->TextTop(), 8);
  EXPECT_EQ(composed->TextBottom(), 276);
  const Picture pixels(composed->Bitmap());
  EXPECT_EQ(pixels.At(239, 275), RGB(0, 0, 0));
  EXPECT_EQ(ComposeAboutBackground(nullptr, 0, 276), nullptr);

  headless::QueueInput({InputStep{VK_TBACK, u"", [] { return headless::TitleText() == u"About"; }, {}, {}}});
  EXPECT_TRUE(ShowAboutBox(nullptr, nullptr, u"Folian Mobile 2.0"));
  EXPECT_TRUE(headless::Backend().MessageBoxes().empty());
}

}  // namespace
