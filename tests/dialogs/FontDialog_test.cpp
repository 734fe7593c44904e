// The Select Font dialog on the headless device, driven by keys from inside its modal loop.
#include "dialogs/FontDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/DialogScript.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/HeadlessShell.h"
#include "platform/platform.h"
#include "resources/ResourceIds.h"
#include "resources/Resources.h"
#include "settings/DefaultFont.h"
#include "support/DeviceFixture.h"
#include "support/FaceDrawn.h"

namespace {

// The viewer's resources, noting which dialog templates are asked for.
struct RecordingResources final : ResourceProvider {
  std::optional<std::u16string_view> String(UINT id) const override { return ViewerResources().String(id); }
  const DialogTemplate* Dialog(UINT id) const override {
    templates.push_back(id);
    return ViewerResources().Dialog(id);
  }
  std::optional<std::span<const MenuItemResource>> Menu(UINT id) const override { return ViewerResources().Menu(id); }
  std::span<const BYTE> RcData(UINT id) const override { return ViewerResources().RcData(id); }

  mutable std::vector<UINT> templates;
};

using Controls = std::map<int, headless::DialogControlInfo>;

Controls ReadControls() {
  Controls controls;
  for (auto& control : headless::DialogControls()) controls[control.id] = control;
  return controls;
}

std::u16string Text(const Controls& controls, UINT id) {
  const auto found = controls.find(static_cast<int>(id));
  return found == controls.end() ? u"(missing)" : found->second.text;
}

LOGFONTW PreviewFont() {
  LOGFONTW font{};
  HWND preview = GetDlgItem(headless::TopDialog(), IDC_FONT_PREVIEW);
  GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(preview, WM_GETFONT, 0, 0)), sizeof(font), &font);
  return font;
}

// The font families the device lists, in its order.
std::vector<std::u16string> Families() {
  std::vector<std::u16string> names;
  HDC dc = GetDC(nullptr);
  EnumFontFamiliesW(
      dc, nullptr,
      [](const ENUMLOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM out) {
        reinterpret_cast<std::vector<std::u16string>*>(out)->push_back(font->elfLogFont.lfFaceName);
        return 1;
      },
      reinterpret_cast<LPARAM>(&names));
  ReleaseDC(nullptr, dc);
  return names;
}

// The entries of the typeface list of the open dialog.
std::vector<std::u16string> FacesListed() {
  HWND list = GetDlgItem(headless::TopDialog(), IDC_FONT_FACE);
  std::vector<std::u16string> faces;
  const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    WCHAR face[LF_FACESIZE] = {};
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(face));
    faces.push_back(face);
  }
  return faces;
}

std::u16string Folded(std::u16string text) {
  for (char16_t& c : text) c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
  return text;
}

// The fields that the dialog sets; every other field of its fonts is 0.
struct Expected {
  std::u16string face;
  LONG height;
  LONG weight;
  BYTE italic;
  BYTE underline;
  BYTE quality;
};

void ExpectFont(const LOGFONTW& font, const Expected& expected) {
  EXPECT_EQ(std::u16string(font.lfFaceName), expected.face);
  EXPECT_EQ(font.lfHeight, expected.height);
  EXPECT_EQ(font.lfWeight, expected.weight);
  EXPECT_EQ(font.lfItalic, expected.italic);
  EXPECT_EQ(font.lfUnderline, expected.underline);
  EXPECT_EQ(font.lfQuality, expected.quality);
  EXPECT_EQ(font.lfWidth | font.lfEscapement | font.lfOrientation, 0);
  EXPECT_EQ(font.lfStrikeOut | font.lfCharSet | font.lfOutPrecision | font.lfClipPrecision | font.lfPitchAndFamily, 0);
}

class FontDialogTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    UseProfile("smartphone-classic");
  }
  void UseProfile(const char* name) {
    StartDevice(FindDeviceProfile(name));
    resources_.templates.clear();
    RegisterResources(nullptr, &resources_);
    families_ = Families();
    ASSERT_GE(families_.size(), 2u);
  }

  // Runs the dialog on `font`: notes the controls as they open and the preview's font before
  // `endKey`, which ends it.
  BOOL Run(LOGFONTW& font, std::vector<InputStep> steps, UINT endKey) {
    std::vector<InputStep> script{Check([this] {
      opened_ = ReadControls();
      listed_ = FacesListed();
    })};
    script.insert(script.end(), std::make_move_iterator(steps.begin()), std::make_move_iterator(steps.end()));
    script.push_back(Check([this] {
      preview_ = PreviewFont();
      LOGFONTW sizeFont{};
      const LRESULT font = SendDlgItemMessageW(headless::TopDialog(), IDC_FONT_SIZE, WM_GETFONT, 0, 0);
      dialogFontAlive_ = GetObjectW(reinterpret_cast<HGDIOBJ>(font), sizeof(sizeFont), &sizeFont) != 0;
    }));
    script.push_back(Press(endKey));
    headless::QueueInput(std::move(script));
    CHOOSEFONTW request{};
    request.lStructSize = 60;
    request.lpLogFont = &font;
    request.Flags = CF_SCREENFONTS | CF_EFFECTS;
    return ShowFontDialog(&request);
  }

  static LOGFONTW DefaultFont() {
    LOGFONTW font{};
    GetDefaultLogFont(&font);
    return font;
  }

  // The entry after `face` in the typeface list as it opened, as the right arrow steps to it.
  std::u16string ListedAfter(const std::u16string& face) const {
    const auto at = std::find(listed_.begin(), listed_.end(), face);
    if (at == listed_.end()) return u"(not listed)";
    return std::next(at) == listed_.end() ? listed_.front() : *std::next(at);
  }

  RecordingResources resources_;
  std::vector<std::u16string> families_;
  Controls opened_;
  std::vector<std::u16string> listed_;
  LOGFONTW preview_{};
  bool dialogFontAlive_ = false;  // the other controls keep the dialog's font
};

TEST_F(FontDialogTest, TheProfileChoosesTheTemplateAndTheStartingSize) {
  struct Case {
    const char* profile;
    UINT templateId;
    const char16_t* defaultSize;
    const char16_t* sizeForHeightZero;
  };
  for (const Case& c :
       {Case{"smartphone", IDD_FONT_HIGHDPI, u"11", u"12"}, Case{"smartphone-classic", IDD_FONT, u"11", u"12"},
        Case{"pocketpc", IDD_FONT_POCKETPC, u"8", u"8"}}) {
    SCOPED_TRACE(c.profile);
    UseProfile(c.profile);
    LOGFONTW font = DefaultFont();
    EXPECT_FALSE(Run(font, {}, VK_TSOFT2));
    EXPECT_EQ(resources_.templates, std::vector<UINT>{c.templateId});
    EXPECT_EQ(Text(opened_, IDC_FONT_FACE), FaceDrawn(font));
    EXPECT_EQ(Text(opened_, IDC_FONT_SIZE), c.defaultSize);
    EXPECT_EQ(Text(opened_, IDC_FONT_WEIGHT), u"Semibold");
    EXPECT_EQ(Text(opened_, IDC_FONT_STYLE), u"Plain");
    EXPECT_TRUE(opened_[IDC_FONT_CLEARTYPE].checked);
    EXPECT_EQ(Text(opened_, IDC_FONT_PREVIEW), u"AaBbYyZz");

    font.lfHeight = 0;
    EXPECT_FALSE(Run(font, {}, VK_TSOFT2));
    EXPECT_EQ(Text(opened_, IDC_FONT_SIZE), c.sizeForHeightZero);
  }
}

TEST_F(FontDialogTest, DoneWithoutChangesReturnsWhatTheControlsShow) {
  struct Case {
    const char* name;
    void (*change)(LOGFONTW&, const std::vector<std::u16string>&);
    std::u16string weightShown;
    std::optional<std::size_t> family;  // of the face chosen; none: the face the font is drawn in
    LONG height;
    LONG weight;
    BYTE italic;
    BYTE underline;
    BYTE quality;
  };
  const auto none = [](LOGFONTW&, const std::vector<std::u16string>&) {};
  const Case cases[] = {
      {"the default font", none, u"Semibold", {}, -14, 600, 0, 0, 6},
      {"a weight that is not listed", [](LOGFONTW& f, const auto&) { f.lfWeight = 300; }, u"", {}, -14, 0, 0, 0, 6},
      {"a height of 0", [](LOGFONTW& f, const auto&) { f.lfHeight = 0; }, u"Semibold", {}, -16, 600, 0, 0, 6},
      {"fields the dialog does not offer",
       [](LOGFONTW& f, const auto&) {
         f.lfCharSet = 1;
         f.lfWidth = 5;
         f.lfQuality = 4;
       },
       u"Semibold",
       {},
       -14,
       600,
       0,
       0,
       0},
      {"a face picked by its start, ignoring case",
       [](LOGFONTW& f, const auto& families) {
         std::u16string face = families[1];
         for (char16_t& c : face) c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
         face.copy(f.lfFaceName, LF_FACESIZE - 1);
         f.lfItalic = 1;
         f.lfUnderline = 1;
         f.lfWeight = 900;
       },
       u"Heavy", 1, -14, 900, 1, 1, 6},
      {"an unknown face",
       [](LOGFONTW& f, const auto&) { std::u16string_view(u"No Such Face").copy(f.lfFaceName, 12); },
       u"Semibold",
       {},
       -14,
       600,
       0,
       0,
       6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LOGFONTW font = DefaultFont();
    c.change(font, families_);
    const std::u16string face = c.family ? families_[*c.family] : FaceDrawn(font);
    EXPECT_TRUE(Run(font, {}, VK_TSOFT1));
    EXPECT_EQ(Text(opened_, IDC_FONT_WEIGHT), c.weightShown);
    const Expected expected{face, c.height, c.weight, c.italic, c.underline, c.quality};
    ExpectFont(font, expected);
    ExpectFont(preview_, expected);
  }
}

// Focus starts on the typeface; Down moves on through size, weight, style and ClearType. Left and
// Right step a list, and in the size box the up-down, whose right arrow lowers the size. Down
// selects the size box's text: Back erases it.
std::vector<InputStep> ChangeEverything() {
  return {Press(VK_RIGHT), Press(VK_DOWN), Press(VK_TBACK), Type(u"20"),    Press(VK_RIGHT), Press(VK_DOWN),
          Press(VK_RIGHT), Press(VK_DOWN), Press(VK_LEFT),  Press(VK_DOWN), Press(VK_RETURN)};
}

TEST_F(FontDialogTest, DoneWritesTheChosenFontAndCancelLeavesItAlone) {
  LOGFONTW font = DefaultFont();
  const LOGFONTW original = font;
  EXPECT_FALSE(Run(font, ChangeEverything(), VK_TSOFT2));
  ExpectFont(font, {u"", original.lfHeight, 600, 0, 0, 6});
  // The preview showed the changes as they were made: 19 points at 96 pixels per inch, in the
  // family after the one the default font is drawn in.
  const Expected chosen{ListedAfter(FaceDrawn(original)), -25, 700, 1, 1, 0};
  ExpectFont(preview_, chosen);
  EXPECT_TRUE(dialogFontAlive_);

  EXPECT_TRUE(Run(font, ChangeEverything(), VK_TSOFT1));
  ExpectFont(font, chosen);
}

TEST_F(FontDialogTest, AnEmptySizeBoxGivesHeightZero) {
  LOGFONTW font = DefaultFont();
  const std::u16string face = FaceDrawn(font);
  EXPECT_TRUE(Run(font, {Press(VK_DOWN), Press(VK_TBACK)}, VK_TSOFT1));
  ExpectFont(font, {face, 0, 600, 0, 0, 6});
}

// Done after changing only the size keeps the typeface the document is drawn in, whatever its
// record names: nothing, an installed family (in any case), a family that is not installed.
TEST_F(FontDialogTest, ASizeChangeAloneKeepsTheTypeface) {
  const std::u16string last = families_.back();
  struct Case {
    const char* what;
    std::u16string face;
  } cases[] = {
      {"the default face", u""},
      {"an installed family", last},
      {"an installed family in other case", Folded(last)},
      {"a family that is not installed", u"No Such Face"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LOGFONTW font = DefaultFont();
    c.face.copy(font.lfFaceName, LF_FACESIZE - 1);
    const std::u16string drawn = FaceDrawn(font);
    ASSERT_FALSE(drawn.empty());
    // Down selects the size box's text: typing replaces it.
    EXPECT_TRUE(Run(font, {Press(VK_DOWN), Type(u"16")}, VK_TSOFT1));
    EXPECT_EQ(Text(opened_, IDC_FONT_FACE), drawn);
    EXPECT_EQ(std::u16string(font.lfFaceName), drawn);
    EXPECT_EQ(FaceDrawn(font), drawn);
    EXPECT_EQ(font.lfHeight, -21);
  }
}

// The typeface list holds every family the device has, once each, alphabetically without regard
// to case.
TEST_F(FontDialogTest, TheTypefacesAreSortedOncePerFamily) {
  LOGFONTW font = DefaultFont();
  EXPECT_FALSE(Run(font, {}, VK_TSOFT2));
  std::vector<std::u16string> folded;
  for (const std::u16string& face : listed_) folded.push_back(Folded(face));
  EXPECT_TRUE(std::is_sorted(folded.begin(), folded.end()));
  EXPECT_EQ(std::adjacent_find(folded.begin(), folded.end()), folded.end());
  std::vector<std::u16string> expected = families_;
  std::sort(expected.begin(), expected.end(),
            [](const std::u16string& a, const std::u16string& b) { return Folded(a) < Folded(b); });
  EXPECT_EQ(listed_, expected);
}

TEST_F(FontDialogTest, HelpOpensTheFontTopic) {
  LOGFONTW font = DefaultFont();
  EXPECT_FALSE(Run(font, {Check([] { SendMessageW(headless::TopDialog(), WM_HELP, 0, 0); })}, VK_TSOFT2));
  ASSERT_FALSE(headless::LaunchedCommands().empty());
  EXPECT_TRUE(headless::LaunchedCommands().back().back().ends_with("#font"));
}

}  // namespace
