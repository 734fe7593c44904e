// Any bytes as a plain-text document on the headless device's smallest screen, in UTF-8. The first
// byte chooses the reading settings (bit 0 "Ignore Line Breaks", bit 1 "Show Page", bits 2-3 the
// font height, bit 4 a bold serif face, bits 5-7 the encoding: detected, or one chosen); the rest
// is the file. The document opens and paginates to the end; its screens cover the file's bytes in
// order without gap or overlap, the last one not empty unless the file is; each screen's text is
// its bytes (decoded in the text's encoding and converted to the code page, for another encoding);
// every screen lays out within its lines and takes all its text; and the laid-out lines of all
// screens show exactly the text the settings leave visible (with "Ignore Line Breaks" compared
// without blanks and line ends, which joined lines show as a space or nothing).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "SourceHarness.h"
#include "document/FormatTxt.h"
#include "document/TextEncoding.h"
#include "platform/codepage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t settings = data[0];
  const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool ignoreLineBreaks = (settings & 1) != 0;
  const bool showPage = (settings & 2) != 0;
  constexpr LONG kHeights[] = {-4, -8, -12, -20};
  const LOGFONTW font = (settings & 16) != 0 ? FuzzFont(u"DejaVu Serif", kHeights[(settings >> 2) & 3], FW_BOLD)
                                             : FuzzFont(u"DejaVu Sans", kHeights[(settings >> 2) & 3], FW_NORMAL);

  constexpr const char* kEncodings[] = {"",          "UTF-16LE", "UTF-16BE", "windows-1251",
                                        "Shift_JIS", "GB18030",  "Big5",     "EUC-KR"};
  const char* encoding = kEncodings[settings >> 5];

  SourceHarness& harness = SourceHarness::Get();
  const std::filesystem::path path = harness.WriteDocument("book.txt", file);
  CFormat_TXT source(harness.View());
  source.useCacheFile = false;
  harness.Attach(&source);
  Require(source.Open(CMyString(path.c_str())) == 0, "a readable file opens");
  source.ChooseEncoding(encoding);
  Require(*encoding == '\0' || source.Encoding() == encoding, "the chosen encoding is read");
  // The text the screens must give: the file's bytes, or its characters in the code page.
  const std::unique_ptr<TextCodec> codec = TextCodec::Make(source.Encoding());
  Require(codec != nullptr, "the encoding read has a codec");
  const auto expectedText = [&](std::string_view bytes) {
    if (source.BytesAreAnsi()) return std::string(bytes);
    codec->Decode(bytes, true);
    return ToAnsiUnitForUnit(codec->Wide());
  };
  // The settings go in before the font, whose change paginates again.
  source.ignoreLineBreaks = ignoreLineBreaks ? 1 : 0;
  source.showPage = showPage ? 1 : 0;
  source.SetFont(font);
  Require(harness.WaitForPagination(), "pagination ends");
  Require(source.paginationStatus.load() == kPaginationComplete, "pagination completes");

  // The partition: screen i is the bytes from its start to the next screen's.
  const std::vector<PageMapEntry> entries = SourceHarness::Entries(source);
  const int screens = source.pageCount.load();
  Require(screens >= 1 && entries.size() == static_cast<std::size_t>(screens) + 1, "a start for every screen");
  Require(entries.front().page == 0, "the first screen starts the file");
  Require(entries.back().page == static_cast<std::int32_t>(file.size()), "the last screen ends the file");
  for (std::size_t i = 1; i < entries.size(); ++i) {
    Require(entries[i].page > entries[i - 1].page || (file.empty() && entries.size() == 2),
            "each screen holds bytes, after the one before it");
  }
  std::string joined;
  for (int i = 0; i < screens; ++i) {
    CTextBufor screen;
    Require(source.GetScreenText(i, screen) == 0, "a screen's text is read");
    const std::string bytes = screen.Text() != nullptr
                                  ? std::string(screen.Text(), static_cast<std::size_t>(screen.Length()))
                                  : std::string();
    const auto start = static_cast<std::size_t>(entries[static_cast<std::size_t>(i)].page);
    const auto end = static_cast<std::size_t>(entries[static_cast<std::size_t>(i) + 1].page);
    Require(bytes == expectedText(file.substr(start, end - start)), "a screen's text is its bytes of the file");
    joined += bytes;
  }
  const std::string whole = expectedText(file);
  Require(joined == whole, "the screens give back the file");

  const std::u16string shown = harness.LayOutEveryScreen(source);
  Require(ComparableShown(shown, ignoreLineBreaks) ==
              ComparableShown(VisibleText(AnsiToWide(whole), ignoreLineBreaks), ignoreLineBreaks),
          "the screens show the visible text, nothing lost or doubled");
  harness.Attach(nullptr);
  return 0;
}
