// Writes the seed corpus of cache_loader_fuzz: cache files as the sources write them, plain text
// in version 200 (with the font trailer, one also with the trailer of a chosen encoding, one in a
// face of its own, one of an older writer without trailers) and PDF in versions 210 and 200, with a
// fingerprint and without one.
// Usage: make_cache_seeds FOLDER
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "document/CacheFormat.h"

namespace {

void Fill(CCacheOfPos& map, int layout, const std::vector<std::int32_t>& integers) {
  map.layout = layout;
  map.Allocate(static_cast<int>(integers.size()));
  for (std::size_t i = 0; i < integers.size(); ++i) map.storage[i] = integers[i];
}

LOGFONTW Font(std::u16string_view face, LONG height, LONG weight) {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = weight;
  font.lfQuality = 6;
  face.copy(font.lfFaceName, face.size());
  return font;
}

bool Write(const std::filesystem::path& path, const std::vector<BYTE>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_cache_seeds FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  // A plain text of 2100 bytes in three screens, and an empty one; a PDF of three pages in five
  // screens, two of them starting on a new page.
  CCacheOfPos text;
  CCacheOfPos empty;
  CCacheOfPos pdf;
  Fill(text, 0, {0, 812, 1650, 2100});
  Fill(empty, 0, {0, 0});
  Fill(pdf, 1, {1, 0, 0, 1, 812, 0, 2, 1650, 400, 2, 1200, 0, 3, 1500, 200, 3, 900, 900});

  CacheFileFields textFields{1, 0, 1, Font(u"", -20, 600), {}, {}};
  CacheFileFields pdfFields{0, 1, 3, Font(u"DejaVu Sans", -14, 400), {}, {}};
  const CacheFingerprint textPrint{kFingerprintFormat,         240, 274, 12, 2100, 1'700'000'000'123'456'789,
                                   FontDigest(textFields.font)};
  const CacheFingerprint pdfPrint{kFingerprintFormat,        240, 274, 15, 48213, 1'700'000'100'000'000'000,
                                  FontDigest(pdfFields.font)};

  bool written = Write(folder / "text-200-no-fingerprint.fpc",
                       BuildCacheFile(DocumentKind::Text, kCacheVersionText, textFields, text));
  textFields.fingerprint = textPrint;
  written = Write(folder / "text-200.fpc", BuildCacheFile(DocumentKind::Text, kCacheVersionText, textFields, text)) &&
            written;
  textFields.encoding = "windows-1251";
  textFields.fingerprint.fontDigest = FontDigest(textFields.font, textFields.encoding);
  written = Write(folder / "text-200-encoding.fpc",
                  BuildCacheFile(DocumentKind::Text, kCacheVersionText, textFields, text)) &&
            written;
  textFields.encoding.clear();
  textFields.fingerprint.fontDigest = FontDigest(textFields.font);
  std::vector<BYTE> older = BuildCacheFile(DocumentKind::Text, kCacheVersionText, textFields, text);
  // An older writer stopped after the map: 84 bytes of header and body, then 4 integers.
  older.resize(84 + 4 * 4);
  written = Write(folder / "text-200-no-trailer.fpc", older) && written;
  const CacheFileFields defaultFace = textFields;
  textFields.font = Font(u"DejaVu Serif", -20, 600);
  textFields.font.lfItalic = 1;
  textFields.font.lfUnderline = 1;
  textFields.font.lfQuality = 0;
  textFields.fingerprint.fontDigest = FontDigest(textFields.font);
  written =
      Write(folder / "text-200-font.fpc", BuildCacheFile(DocumentKind::Text, kCacheVersionText, textFields, text)) &&
      written;
  textFields = defaultFace;
  textFields.currentPage = 0;
  textFields.fingerprint.documentSize = 0;
  written =
      Write(folder / "text-200-empty.fpc", BuildCacheFile(DocumentKind::Text, kCacheVersionText, textFields, empty)) &&
      written;
  written = Write(folder / "pdf-210-no-fingerprint.fpc",
                  BuildCacheFile(DocumentKind::Pdf, kCacheVersionPdf, pdfFields, pdf)) &&
            written;
  written =
      Write(folder / "pdf-200.fpc", BuildCacheFile(DocumentKind::Pdf, kCacheVersionText, pdfFields, pdf)) && written;
  pdfFields.fingerprint = pdfPrint;
  written =
      Write(folder / "pdf-210.fpc", BuildCacheFile(DocumentKind::Pdf, kCacheVersionPdf, pdfFields, pdf)) && written;
  // Places of documents closed before their pagination ended: the third screen's start of each.
  CCacheOfPos textPlace;
  CCacheOfPos pdfPlace;
  Fill(textPlace, 0, {1650});
  Fill(pdfPlace, 1, {2, 1650, 400});
  textFields.currentPage = 0;
  textFields.fingerprint = textPrint;
  pdfFields.currentPage = 0;
  written = Write(folder / "text-201-place.fpc",
                  BuildCacheFile(DocumentKind::Text, kCacheVersionTextPlace, textFields, textPlace)) &&
            written;
  written = Write(folder / "pdf-211-place.fpc",
                  BuildCacheFile(DocumentKind::Pdf, kCacheVersionPdfPlace, pdfFields, pdfPlace)) &&
            written;
  if (!written) {
    std::fprintf(stderr, "make_cache_seeds: cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
