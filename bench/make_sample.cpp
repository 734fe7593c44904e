// folian-make-sample: writes the sample documents of the benchmarks and the smoke test.
//   folian-make-sample text MEGABYTES OUT   English-like prose, one paragraph a line
//   folian-make-sample pdf PAGES OUT        full A5 pages of English-like lines in Helvetica
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <string>

#include "SampleText.h"
#include "support/PdfWriter.h"

namespace {

// The most lines that the writer's default page holds.
constexpr int kLinesPerPage = 38;

bool WritePdf(int pages, const std::filesystem::path& out) {
  PdfWriter writer;
  return writer.AddPages(GeneratePages(pages, kLinesPerPage)) && writer.Write(out);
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
  CLI11_PARSE(app, argc, argv);

  const bool written =
      text->parsed() ? WriteSampleText(out, static_cast<std::size_t>(megabytes * (1 << 20))) : WritePdf(pages, out);
  if (!written) {
    std::fprintf(stderr, "folian-make-sample: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
