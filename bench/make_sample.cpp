// folian-make-sample: writes the sample documents of the benchmarks and the smoke test.
//   folian-make-sample text MEGABYTES OUT   English-like prose, one paragraph a line
//   folian-make-sample pdf PAGES OUT        full A5 pages of English-like lines in Helvetica
//   folian-make-sample book PAGES OUT       the same lines as hard-wrapped paragraphs, with a
//                                           running head and foot that carry the page number
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "SampleText.h"
#include "support/PdfWriter.h"

namespace {

// The most lines that the writer's default page holds.
constexpr int kLinesPerPage = 38;

bool WritePdf(int pages, const std::filesystem::path& out) {
  PdfWriter writer;
  return writer.AddPages(GeneratePages(pages, kLinesPerPage)) && writer.Write(out);
}

// A book as a printer sets it: a running head with the page number, paragraphs of 4 to 9 lines
// apart by a blank line (the engine reads a gap of two empty lines as one), running on from page
// to page, and the page number at the foot.
bool WriteBook(int pages, const std::filesystem::path& out) {
  constexpr int kBodyLines = kLinesPerPage - 6;
  std::vector<std::string> lines;
  for (const PdfPage& page : GeneratePages(pages, kBodyLines)) lines.insert(lines.end(), page.begin(), page.end());
  std::vector<PdfPage> book(static_cast<std::size_t>(pages));
  std::size_t next = 0;
  int paragraphLeft = 4;
  for (int p = 0; p < pages; ++p) {
    PdfPage& page = book[static_cast<std::size_t>(p)];
    const std::string number = std::to_string(p + 1);
    page = {"The Sample Book, page " + number, "", ""};
    while (static_cast<int>(page.size()) < 3 + kBodyLines && next < lines.size()) {
      if (paragraphLeft == 0) {
        page.insert(page.end(), {"", ""});
        paragraphLeft = 4 + static_cast<int>(next % 6);
        continue;
      }
      page.push_back(lines[next++]);
      --paragraphLeft;
    }
    page.resize(3 + kBodyLines);
    page.insert(page.end(), {"", "", "- " + number + " -"});
  }
  PdfWriter writer;
  return writer.AddPages(book) && writer.Write(out);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Writes sample documents for the pagination benchmarks.", "folian-make-sample"};
  app.require_subcommand(1);
  double megabytes = 0;
  int pages = 0;
  std::string out;
  CLI::App* text = app.add_subcommand("text", "English-like prose of the given size");
  text->add_option("MEGABYTES", megabytes, "size in MiB")->required()->check(CLI::PositiveNumber);
  text->add_option("OUT", out, "file to write")->required();
  CLI::App* pdf = app.add_subcommand("pdf", "a PDF document of full pages of text");
  pdf->add_option("PAGES", pages, "number of pages")->required()->check(CLI::Range(1, 100000));
  pdf->add_option("OUT", out, "file to write")->required();
  CLI::App* book = app.add_subcommand("book", "a PDF document of hard-wrapped paragraphs with running heads");
  book->add_option("PAGES", pages, "number of pages")->required()->check(CLI::Range(1, 100000));
  book->add_option("OUT", out, "file to write")->required();
  CLI11_PARSE(app, argc, argv);

  bool written = false;
  if (text->parsed()) {
    written = WriteSampleText(out, static_cast<std::size_t>(megabytes * (1 << 20)));
  } else if (book->parsed()) {
    written = WriteBook(pages, out);
  } else {
    written = WritePdf(pages, out);
  }
  if (!written) {
    std::fprintf(stderr, "folian-make-sample: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
