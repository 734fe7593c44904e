/*
 * Checks a paginated source against the text its screens must give back. CheckScreens lays out
 * each screen's wide text again with the source's font, line limit, line-break option and running
 * heads, and requires the layout to fit and to consume every character. It also compares the
 * screen's narrow text byte for byte with the next bytes of the expected file. After the last
 * screen the file must be used up. The text of all laid-out lines, gathered screen by screen, must
 * then equal what VisibleText derives from the whole document. DocumentTextFile picks that
 * expected file: the document itself, a converted copy, or a PDF export.
 */
#include "ScreenCheck.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

#include "document/FormatTxt.h"
#include "document/TextEncoding.h"
#include "layout/FormatedText.h"
#include "platform/codepage.h"
#include "platform/font.h"
#include "support/VisibleText.h"

namespace {

// A device context of the view with the source's font selected, as the reading view lays out.
class LayoutContext {
 public:
  // Members are initialized in declaration order, so dc_ exists before the font is selected into
  // it. The destructor puts the previous object back before releasing the DC.
  LayoutContext(HWND view, HFONT font) : view_(view), dc_(GetDC(view)), previous_(SelectObject(dc_, font)) {}
  ~LayoutContext() {
    SelectObject(dc_, previous_);
    ReleaseDC(view_, dc_);
  }
  LayoutContext(const LayoutContext&) = delete;
  LayoutContext& operator=(const LayoutContext&) = delete;
  HDC Get() const { return dc_; }

 private:
  HWND view_;
  HDC dc_;
  HGDIOBJ previous_;
};

ScreenCheckResult Failed(int screen, std::string reason) { return {false, screen, std::move(reason)}; }

// Pair("lines", 32, 30) gives "lines=32_of_30".
std::string Pair(const char* name, long long value, long long of) {
  return std::string(name) + "=" + std::to_string(value) + "_of_" + std::to_string(of);
}

}  // namespace

ScreenCheckResult CheckScreens(CFormat_General& source, HWND view, const std::filesystem::path& documentText) {
  std::ifstream expected(documentText, std::ios::binary);
  if (!expected) return Failed(0, "document_text_unreadable");
  LayoutContext dc(view, source.fontHandle);
  CFormatedText layout;
  CTextBufor narrow;
  std::vector<char> want;
  std::string document;
  std::u16string shown;
  long long offset = 0;
  // The count is read once, so screens added after this point are not checked.
  const int screens = source.pageCount.load();
  for (int i = 0; i < screens; ++i) {
    CTextBufor* screen = source.GetScreen(i);
    if (screen == nullptr) return Failed(i, "screen_not_available");
    const WCHAR* wide = screen->GetWide();
    if (wide == nullptr) return Failed(i, "no_wide_text");
    const std::u16string_view text(wide, static_cast<std::size_t>(screen->WideLength()));
    layout.SetMaxLines(source.linesPerScreen);
    const bool ignoreLineBreaks = source.ignoreLineBreaks != 0;
    const int consumed = layout.Format(dc.Get(), text, ignoreLineBreaks, source.screenStartsLine,
                                       ignoreLineBreaks ? source.RunningHeads() : nullptr);
    if (layout.LineCount() > source.linesPerScreen)
      return Failed(i, Pair("lines", layout.LineCount(), source.linesPerScreen));
    if (consumed != static_cast<int>(text.size()))
      return Failed(i, Pair("consumed", consumed, static_cast<long long>(text.size())));
    // An empty document has one screen with no lines. With more than one screen, a screen with no
    // lines is a failure.
    if (layout.LineCount() == 0 && screens > 1) return Failed(i, "screen_shows_nothing");
    for (int line = 0; line < layout.LineCount(); ++line) {
      const CFormatedLine& laidOut = layout.Line(line);
      shown += ComparableShown(std::u16string_view(laidOut.Text(), static_cast<std::size_t>(laidOut.Length())),
                               source.ignoreLineBreaks != 0);
    }

    if (source.GetScreenText(i, narrow) != 0) return Failed(i, "screen_text_not_available");
    const std::string_view got(narrow.Text() != nullptr ? narrow.Text() : "",
                               static_cast<std::size_t>(narrow.Length()));
    // As many expected bytes are read as the screen's text has. A short read at end of file makes
    // `wanted` shorter, so the two differ. The byte reported is a file offset: with offset 4000
    // and a first difference at 12, it is 4012. When one text is a prefix of the other, the
    // difference is at the shorter length.
    want.resize(got.size());
    expected.read(want.data(), static_cast<std::streamsize>(want.size()));
    const std::size_t read = static_cast<std::size_t>(expected.gcount());
    const std::string_view wanted(want.data(), read);
    if (wanted != got) {
      std::size_t at = 0;
      while (at < read && at < got.size() && wanted[at] == got[at]) ++at;
      return Failed(i, "text_differs_at_byte=" + std::to_string(offset + static_cast<long long>(at)));
    }
    document += wanted;
    offset += static_cast<long long>(read);
  }
  // Bytes left in the file mean the screens dropped text; the failure is put on screen index
  // `screens`, one past the last.
  if (expected.peek() != std::char_traits<char>::eof()) {
    return Failed(screens, "text_missing_after_byte=" + std::to_string(offset));
  }
  // What the lines show must be the document's text less only what the reading options leave
  // out, worked out without the layout. A line end that joins lines shows as a space or as nothing,
  // so blanks are not compared with the option on.
  const bool ignoreLineBreaks = source.ignoreLineBreaks != 0;
  const std::u16string visible = ComparableShown(
      VisibleText(AnsiToWide(document), ignoreLineBreaks, ignoreLineBreaks ? source.RunningHeads() : nullptr),
      ignoreLineBreaks);
  // The position reported counts characters of the visible text, not bytes of the file.
  if (shown != visible) {
    std::size_t at = 0;
    while (at < shown.size() && at < visible.size() && shown[at] == visible[at]) ++at;
    return Failed(screens,
                  "shown_text_differs_at_character=" + std::to_string(at) + "_of_" + std::to_string(visible.size()));
  }
  // The default result is ok, with screen 0 and no reason.
  return {};
}

// Plain text whose bytes are already ANSI, or any source that is not CFormat_TXT, uses the
// document as it is. Other encodings are decoded and written unit for unit into converted.txt. A
// PDF is exported into exported.txt. Nullopt when no codec exists or the export fails.
std::optional<std::filesystem::path> DocumentTextFile(CFormat_General& source, const std::filesystem::path& document,
                                                      bool isPdf, const std::filesystem::path& folder) {
  if (!isPdf) {
    const auto* text = dynamic_cast<CFormat_TXT*>(&source);
    if (text == nullptr || text->BytesAreAnsi()) return document;
    // A text in another encoding gives back its characters, in the device's code page.
    std::ifstream in(document, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::unique_ptr<TextCodec> codec = TextCodec::Make(text->Encoding());
    if (codec == nullptr) return std::nullopt;
    codec->Decode(bytes, true);
    const std::filesystem::path out = folder / "converted.txt";
    std::ofstream(out, std::ios::binary) << ToAnsiUnitForUnit(codec->Wide());
    return out;
  }
  const std::filesystem::path out = folder / "exported.txt";
  const std::u16string widePath = AnsiToWide(out.string());
  if (!source.ExportText(widePath.c_str()).Ok()) return std::nullopt;
  return out;
}
