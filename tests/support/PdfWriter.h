// PDF fixtures for tests: a small writer of text pages in the standard Type1 fonts, a damaged
// file, encrypted copies made by qpdf, and generated English-like pages.
//
//   PdfWriter w;
//   w.AddPage({"line 1", "line 2"});
//   w.Write(path);
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class PdfFont { Helvetica, TimesRoman, Courier };

// Page size in points (1/72 inch).
struct PdfPageSize {
  double width;
  double height;
};
inline constexpr PdfPageSize kPdfA5{419.53, 595.28};
inline constexpr PdfPageSize kPdfLetter{612, 792};

// One page: its lines of text, top to bottom. An empty line leaves its space blank.
using PdfPage = std::vector<std::string>;

// Writes PDF 1.4 with one text object per page, set in a standard font with WinAnsiEncoding.
// Lines are UTF-8; each character must exist in Windows-1252 (printable ASCII, Latin-1 letters and
// signs, and the cp1252 additions such as the euro sign and curly quotes). Lines are neither
// wrapped nor moved to another page: text beyond the page's edges is lost. The defaults (A5,
// Helvetica 12 on 14 points, 36-point margin) hold 38 lines above the bottom margin.
class PdfWriter {
 public:
  PdfWriter& SetFont(PdfFont font) {
    font_ = font;
    return *this;
  }
  // Font size and distance between baselines, in points.
  PdfWriter& SetFontSize(double size, double leading);
  PdfWriter& SetPageSize(PdfPageSize size) {
    pageSize_ = size;
    return *this;
  }
  // Distance of the first baseline from the top edge and of every line from the left edge.
  PdfWriter& SetMargin(double margin) {
    margin_ = margin;
    return *this;
  }
  // Adds a /Info dictionary with this title; the same characters as in lines are allowed.
  PdfWriter& SetTitle(std::string_view title);

  // False, and the page is not added, when a line holds a character that Windows-1252 lacks, a
  // control character or invalid UTF-8. The writer then refuses to write, as after such a title.
  bool AddPage(const PdfPage& lines);
  bool AddPages(const std::vector<PdfPage>& pages);
  // Adds a page that holds a picture and no text, as a scanned page does: a grey gradient image
  // drawn over most of the page. Its text for the engine is that of an empty page.
  void AddImagePage();
  int PageCount() const { return static_cast<int>(pages_.size()); }

  // The whole file; nullopt after a refused page.
  std::optional<std::string> Bytes() const;
  // Writes the file; false after a refused page or when the file cannot be written.
  bool Write(const std::filesystem::path& path) const;

 private:
  std::string ContentStream(const std::vector<std::string>& encodedLines) const;

  PdfFont font_ = PdfFont::Helvetica;
  double fontSize_ = 12;
  double leading_ = 14;
  PdfPageSize pageSize_ = kPdfA5;
  double margin_ = 36;
  std::optional<std::string> title_;             // WinAnsi bytes
  std::vector<std::vector<std::string>> pages_;  // lines as WinAnsi bytes
  std::vector<bool> imagePages_;                 // for each page, whether it is a picture
  bool refused_ = false;
};

// The Windows-1252 bytes of UTF-8 text, or nullopt for a control character, a character that
// Windows-1252 lacks, or invalid UTF-8.
std::optional<std::string> ToWinAnsi(std::string_view utf8);

// The text that Poppler's text output (UTF-8, physical layout and raw order off) gives for pages
// written at the default font size, leading and margin. Each line ends with "\n"; runs of spaces
// collapse to one and spaces at either end go; a no-break space reads as a space, a soft hyphen
// as "-". One empty line between lines changes nothing, two or more make one blank line; empty
// lines at the top or bottom of a page vanish. A page with text ends with a further "\n" and
// "\f", a page without text is "\f" alone.
std::string PopplerText(const std::vector<PdfPage>& pages);

enum class PdfDamage {
  Garbage,    // a PDF header followed by bytes that hold no object
  Truncated,  // a valid document cut off halfway, before its cross-reference table and trailer
  NotPdf,     // plain text
};
bool WriteDamagedPdf(const std::filesystem::path& path, PdfDamage damage = PdfDamage::Garbage);

// Runs a program found on PATH with these arguments (argv[0] is the program), no shell involved,
// with its standard output discarded; waits for it and returns its exit status, or -1 when it
// could not be started or did not exit normally.
int RunProgram(const std::vector<std::string>& argv);

// Writes an encrypted copy of `in` to `out` with qpdf: AES with 256-bit (or 128-bit) keys. An empty
// user password makes a file that opens without a password. An empty owner password with 256-bit
// keys makes one that opens without a password too (the empty owner password is right); with
// 128-bit keys qpdf takes the user password as owner password. False when qpdf fails or warns.
bool EncryptWithQpdf(const std::filesystem::path& in, const std::filesystem::path& out, const std::string& userPassword,
                     const std::string& ownerPassword, int bits = 256);

// Pages of English-like sentences, the same for the same seed. Every line is printable ASCII, at
// most kGeneratedLineMax characters, and fits the width of an A5 page at the writer's defaults.
inline constexpr int kGeneratedLineMax = 48;
std::vector<PdfPage> GeneratePages(int pages, int linesPerPage, std::uint32_t seed = 1);
