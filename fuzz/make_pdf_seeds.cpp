// Writes the seed corpus of pdf_source_fuzz with the tests' PDF writer: one page, several pages
// (one of them blank), a line longer than the page, the same document encrypted by qpdf with the
// password "fuzz" (AES with 256-bit and with 128-bit keys), one cut off halfway, and one without
// text (an empty page and a picture, as a scan has).
// Usage: make_pdf_seeds FOLDER (qpdf must be on PATH)
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/PdfWriter.h"

namespace {

bool Write(const std::filesystem::path& path, const std::vector<PdfPage>& pages) {
  PdfWriter writer;
  return writer.AddPages(pages) && writer.Write(path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_pdf_seeds FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  const std::vector<PdfPage> several = {
      {"Chapter One", "", "It was a bright cold day in April,", "and the clocks were striking thirteen."},
      {},
      {"Caf\xC3\xA9 cr\xC3\xA8me \xE2\x82\xAC 3 \xE2\x80\x94 \xE2\x80\x9Cquoted\xE2\x80\x9D", "12"},
      {std::string(90, 'w') + " the end"},
  };
  bool written = Write(folder / "one-page.pdf", {{"A single line on a single page."}});
  written = Write(folder / "several-pages.pdf", several) && written;
  written = EncryptWithQpdf(folder / "several-pages.pdf", folder / "encrypted-aes256.pdf", "fuzz", "owner") && written;
  written = EncryptWithQpdf(folder / "one-page.pdf", folder / "encrypted-aes128.pdf", "fuzz", "owner", 128) && written;
  written = WriteDamagedPdf(folder / "truncated.pdf", PdfDamage::Truncated) && written;
  PdfWriter scan;
  scan.AddPage({});
  scan.AddImagePage();
  written = scan.Write(folder / "without-text.pdf") && written;
  if (!written) {
    std::fprintf(stderr, "make_pdf_seeds: cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
