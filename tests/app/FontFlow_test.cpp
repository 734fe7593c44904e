#include <functional>
#include <string>
#include <vector>

#include "app/AppFixture.h"
#include "dialogs/FontSettings.h"
#include "resources/ResourceIds.h"
#include "settings/DefaultFont.h"
#include "settings/SettingsKeys.h"
#include "support/FaceDrawn.h"
#include "support/PdfWriter.h"

namespace {

// A script step that looks at the device when the script reaches it.
InputStep Look(std::function<void()> look) {
  InputStep step;
  step.action = std::move(look);
  return step;
}

int PixelsPerInch() {
  HDC dc = GetDC(nullptr);
  const int pixels = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return pixels;
}

// The height the dialog gives a size in points.
LONG HeightOf(int points) { return -(points * PixelsPerInch() / 72); }

// What the font dialog shows when it opens.
struct FontShown {
  std::u16string size;
  std::u16string weight;
};

// Notes the opened dialog, moves from the typeface to the size, types `points` over the size
// shown and ends the dialog with `endKey`.
void QueueFontChoice(FontShown& shown, const std::u16string& points, UINT endKey) {
  headless::QueueInput({Look([&shown] {
                          for (const auto& control : headless::DialogControls()) {
                            if (control.id == static_cast<int>(IDC_FONT_SIZE)) shown.size = control.text;
                            if (control.id == static_cast<int>(IDC_FONT_WEIGHT)) shown.weight = control.text;
                          }
                        }),
                        // Down selects the size box's text, which Back erases.
                        Key(VK_DOWN), Key(VK_TBACK), Text(points), Key(endKey)});
}

bool FontKeyExists() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kFontSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

class FontFlowTest : public AppTest {};

TEST_F(FontFlowTest, WithoutADocumentTheStoredFontIsShownAndDoneStoresTheChoice) {
  LOGFONTW stored{};
  GetDefaultLogFont(&stored);
  stored.lfHeight = HeightOf(15);
  stored.lfWeight = 700;
  ASSERT_TRUE(SaveFontSettings(kFontSettingsKey, &stored));
  ASSERT_TRUE(Start({}));
  MSG queued{};
  // The Open command that a start without a document queues is not wanted here.
  while (PeekMessageW(&queued, App().MainWindow, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
  }
  struct Case {
    UINT endKey;
    LONG storedHeight;
  };
  for (const Case& c : {Case{VK_TSOFT2, HeightOf(15)}, Case{VK_TSOFT1, HeightOf(9)}}) {
    SCOPED_TRACE(c.endKey == VK_TSOFT1 ? "Done" : "Cancel");
    FontShown shown;
    QueueFontChoice(shown, u"9", c.endKey);
    Command(IDM_FONT);
    EXPECT_EQ(shown.size, u"15");
    EXPECT_EQ(shown.weight, u"Bold");
    LOGFONTW loaded{};
    ASSERT_TRUE(LoadFontSettings(kFontSettingsKey, &loaded));
    EXPECT_EQ(loaded.lfHeight, c.storedHeight);
    EXPECT_EQ(loaded.lfWeight, 700);
    EXPECT_EQ(Document(), nullptr);
  }
}

TEST_F(FontFlowTest, WithADocumentDoneRepaginatesInTheNewFontAndCancelChangesNothing) {
  ASSERT_TRUE(Start(WriteBook("book.txt", 600)));
  ASSERT_TRUE(WaitForPagination());
  for (int i = 0; i < 3; ++i) Command(IDM_NEXT_PAGE);
  const LOGFONTW before = Document()->font;
  const int lines = Document()->linesPerScreen;
  const int screens = Document()->pageCount;
  ASSERT_EQ(App().Screen.LineCount(), lines);
  ASSERT_LT(HeightOf(8), 0);
  ASSERT_GT(HeightOf(8), before.lfHeight);

  // Cancel: the same font, no pagination started.
  FontShown shown;
  QueueFontChoice(shown, u"8", VK_TSOFT2);
  Document()->paginationStatus = kPaginationFailed;
  Command(IDM_FONT);
  EXPECT_EQ(Document()->paginationStatus, kPaginationFailed);
  Document()->paginationStatus = kPaginationComplete;
  EXPECT_EQ(Document()->font.lfHeight, before.lfHeight);
  EXPECT_EQ(Document()->linesPerScreen, lines);
  EXPECT_EQ(Document()->currentPage, 3);

  // Done: a smaller font, more lines on each of fewer screens, the same screen number.
  QueueFontChoice(shown, u"8", VK_TSOFT1);
  Command(IDM_FONT);
  ASSERT_TRUE(WaitForPagination());
  EXPECT_EQ(Document()->font.lfHeight, HeightOf(8));
  EXPECT_EQ(Document()->font.lfWeight, before.lfWeight);
  // Only the size was changed: the document on the default face keeps the typeface it was drawn in.
  EXPECT_EQ(before.lfFaceName[0], u'\0');
  EXPECT_EQ(FaceDrawn(Document()->font), FaceDrawn(before));
  EXPECT_EQ(Document()->currentPage, 3);
  EXPECT_GT(Document()->linesPerScreen, lines);
  EXPECT_EQ(App().Screen.LineCount(), Document()->linesPerScreen);
  EXPECT_LT(Document()->pageCount, screens);
  // The font belongs to the document: the stored font is left alone.
  EXPECT_FALSE(FontKeyExists());
}

// The font chosen while no document is open is the font a new document starts in, plain text and
// PDF alike; a document whose cache file keeps its own font reopens in that.
TEST_F(FontFlowTest, NewDocumentsStartInTheFontChosenWithoutADocument) {
  const std::filesystem::path pdf = Files() / "new.pdf";
  PdfWriter writer;
  ASSERT_TRUE(writer.AddPage({"A page of a new document.", "Another line of it."}));
  ASSERT_TRUE(writer.Write(pdf));
  const std::filesystem::path documents[] = {WriteBook("new.txt", 200), pdf};
  const std::filesystem::path kept = WriteBook("kept.txt", 200);
  LOGFONTW own{};
  GetDefaultLogFont(&own);
  own.lfHeight = HeightOf(14);
  ASSERT_TRUE(Start(kept));
  ASSERT_TRUE(WaitForPagination());
  App().ChangeFont(own);
  ASSERT_TRUE(WaitForPagination());
  SendMessageW(App().MainWindow, WM_CLOSE, 0, 0);
  EndViewer();

  LOGFONTW stored{};
  GetDefaultLogFont(&stored);
  std::u16string_view(u"DejaVu Serif").copy(stored.lfFaceName, LF_FACESIZE - 1);
  stored.lfHeight = HeightOf(9);
  stored.lfWeight = 700;
  stored.lfItalic = 1;
  ASSERT_TRUE(SaveFontSettings(kFontSettingsKey, &stored));
  for (const std::filesystem::path& document : documents) {
    SCOPED_TRACE(document.filename().string());
    ASSERT_TRUE(Start(document));
    ASSERT_TRUE(WaitForPagination());
    EXPECT_EQ(FontDigest(Document()->font), FontDigest(stored));
    SendMessageW(App().MainWindow, WM_CLOSE, 0, 0);
    EndViewer();
  }
  ASSERT_TRUE(Start(kept));
  EXPECT_EQ(FontDigest(Document()->font), FontDigest(own)) << "its cache file's font";
}

}  // namespace
