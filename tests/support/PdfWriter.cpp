/*
 * Builds small PDF files in memory for tests. PdfWriter collects pages of lines converted to code
 * page 1252, or image pages, and Bytes lays them out through ObjectFile as numbered objects
 * followed by a cross-reference table. A line or title that cannot be converted marks the writer
 * refused, and from then on Bytes and Write fail. Beside it are helpers that give the text
 * expected back from such pages, write damaged files, run qpdf to encrypt a file and generate
 * seeded pages of words.
 */
#include "support/PdfWriter.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <random>

#include "platform/codepage.h"

// environ is handed to posix_spawnp so the spawned program inherits this process's environment.
extern char** environ;

namespace {

// A number as PDF writes it: at most two decimals, no trailing zeros.
std::string Num(double value) {
  std::array<char, 32> buffer{};
  // Fixed notation with two decimals, then trailing zeros and a bare point are dropped: 12.50
  // becomes 12.5, and 10.00 becomes 10. and then 10.
  const std::to_chars_result result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 2);
  std::string text(buffer.data(), result.ptr);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  // A small negative value such as -0.001 rounds to -0.00 and would end as -0, so it is written as
  // 0.
  return text == "-0" ? "0" : text;
}

// A literal string: parentheses and backslashes escaped, other bytes as they are.
std::string PdfString(std::string_view bytes) {
  std::string out = "(";
  for (char c : bytes) {
    // A backslash before a parenthesis or a backslash keeps it from closing the string or from
    // starting an escape.
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out + ")";
}

const char* BaseFont(PdfFont font) {
  switch (font) {
    case PdfFont::TimesRoman:
      return "Times-Roman";
    case PdfFont::Courier:
      return "Courier";
    case PdfFont::Helvetica:
      break;
  }
  // Helvetica is also the answer for any value outside the three named ones.
  return "Helvetica";
}

bool WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // A failed open, write or close all leave the stream not good, so each of them shows as false.
  return out.good();
}

// Collects numbered objects and writes them with their cross-reference table.
class ObjectFile {
 public:
  void Add(int number, std::string_view body) {
    // The offset of object n goes to slot n-1, and the table grows as needed. Numbers may arrive
    // in any order, and a slot that is never filled keeps offset 0.
    if (offsets_.size() < static_cast<std::size_t>(number)) offsets_.resize(number);
    offsets_[number - 1] = out_.size();
    out_ += std::to_string(number) + " 0 obj\n";
    out_ += body;
    out_ += "\nendobj\n";
  }

  void AddStream(int number, std::string_view data, std::string_view entries = {}) {
    // Length counts only the bytes of data, not the newlines around it; extra entries, when given,
    // come before it in the same dictionary.
    std::string body = "<< " + std::string(entries) + (entries.empty() ? "" : " ") + "/Length " +
                       std::to_string(data.size()) + " >>\nstream\n";
    body += data;
    body += "\nendstream";
    Add(number, body);
  }

  // Callable only on an rvalue, because it moves the text out. The table starts with the free
  // entry for object 0, then has one 20-byte line per slot with the offset padded to ten digits.
  // Size counts that first entry, so three objects give /Size 4, and startxref gives the offset of
  // the xref keyword.
  std::string Finish(std::string_view trailerEntries) && {
    const std::size_t xref = out_.size();
    out_ += "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n";
    out_ += "0000000000 65535 f \n";
    for (std::size_t offset : offsets_) {
      std::string digits = std::to_string(offset);
      out_ += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
    }
    out_ += "trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " ";
    out_ += trailerEntries;
    out_ += " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return std::move(out_);
  }

 private:
  std::string out_ = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";  // the second line marks the file binary
  // offsets_[n-1] is the byte offset in out_ where object n starts.
  std::vector<std::size_t> offsets_;
};

// Owns the file actions of a spawn.
class SpawnActions {
 public:
  // Ties init and destroy of the file actions to this object, so every return path of RunProgram
  // releases them.
  SpawnActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* Get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// A line as Poppler reads it back: spaces collapsed and trimmed.
std::string NormalizedLine(std::string_view line) {
  std::string spaced;
  for (std::size_t pos = 0; pos < line.size();) {
    // Two particular two-byte sequences become a space and a hyphen before the spaces are
    // collapsed.
    if (line.compare(pos, 2, "\xC2\xA0") == 0) {
      spaced += ' ';
      pos += 2;
    } else if (line.compare(pos, 2, "\xC2\xAD") == 0) {
      spaced += '-';
      pos += 2;
    } else {
      spaced += line[pos++];
    }
  }
  std::string out;
  // Runs of spaces shrink to one, and leading and trailing spaces go: "  a   b " gives "a b".
  for (char c : spaced) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

// Decodes UTF-8 one character at a time and maps each character to its byte in code page 1252. A
// stray character, a control character (below 0x20, or 0x7F to 0x9F) or a character that 1252
// lacks empties the whole result, so a tab or newline refuses the line.
std::optional<std::string> ToWinAnsi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const AnsiChar c = DecodeAnsiChar(CP_UTF8, utf8, pos);
    pos += c.length;
    const bool control = c.codePoint < 0x20 || (c.codePoint >= 0x7F && c.codePoint < 0xA0);
    const int byte = Cp1252Byte(c.codePoint);
    if (c.stray || control || byte < 0) return std::nullopt;
    out += static_cast<char>(byte);
  }
  return out;
}

PdfWriter& PdfWriter::SetFontSize(double size, double leading) {
  fontSize_ = size;
  leading_ = leading;
  return *this;
}

PdfWriter& PdfWriter::SetTitle(std::string_view title) {
  // A title that cannot be converted refuses the whole writer, not just the title.
  title_ = ToWinAnsi(title);
  if (!title_) refused_ = true;
  return *this;
}

bool PdfWriter::AddPage(const PdfPage& lines) {
  // Every line is converted before any is kept, so a refused page adds nothing; the refusal still
  // sticks to the writer.
  std::vector<std::string> encoded;
  encoded.reserve(lines.size());
  for (const std::string& line : lines) {
    std::optional<std::string> bytes = ToWinAnsi(line);
    if (!bytes) {
      refused_ = true;
      return false;
    }
    encoded.push_back(std::move(*bytes));
  }
  pages_.push_back(std::move(encoded));
  // imagePages_ runs parallel to pages_: entry i says whether page i shows the picture.
  imagePages_.push_back(false);
  return true;
}

void PdfWriter::AddImagePage() {
  // An image page keeps an empty list of lines, and Bytes draws the picture on it instead.
  pages_.emplace_back();
  imagePages_.push_back(true);
}

bool PdfWriter::AddPages(const std::vector<PdfPage>& pages) {
  for (const PdfPage& page : pages) {
    // Stops at the first refused page; the pages before it stay added.
    if (!AddPage(page)) return false;
  }
  return true;
}

std::string PdfWriter::ContentStream(const std::vector<std::string>& encodedLines) const {
  // Selects font F1 at the set size and leading, then moves to the top-left margin; with a margin
  // of 72 on a page 792 high, the text starts at 72 720.
  std::string out = "BT\n/F1 " + Num(fontSize_) + " Tf\n" + Num(leading_) + " TL\n";
  out += Num(margin_) + " " + Num(pageSize_.height - margin_) + " Td\n";
  for (std::size_t i = 0; i < encodedLines.size(); ++i) {
    // T* moves down one leading step before each line after the first, and an empty line writes no
    // text but still takes its step, so blank lines keep their space.
    if (i > 0) out += "T*\n";
    if (!encodedLines[i].empty()) out += PdfString(encodedLines[i]) + " Tj\n";
  }
  return out + "ET";
}

std::optional<std::string> PdfWriter::Bytes() const {
  if (refused_) return std::nullopt;
  // 1 catalog, 2 page tree, 3 font, then a page and its contents for each page, then /Info.
  ObjectFile file;
  const int pageCount = PageCount();
  file.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  // Page i is object 4+2i and its contents are object 5+2i, so three pages are objects 4, 6 and 8,
  // with contents 5, 7 and 9.
  for (int i = 0; i < pageCount; ++i) kids += (i ? " " : "") + std::to_string(4 + 2 * i) + " 0 R";
  file.Add(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pageCount) + " >>");
  file.Add(3, std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + BaseFont(font_) +
                  " /Encoding /WinAnsiEncoding >>");
  const std::string mediaBox = "[0 0 " + Num(pageSize_.width) + " " + Num(pageSize_.height) + "]";
  // The picture of the image pages, after the pages, when there is one.
  const bool anyImage = std::find(imagePages_.begin(), imagePages_.end(), true) != imagePages_.end();
  // The picture takes the first number after the last content stream: with three pages that is 10,
  // and /Info follows at 11, or at 10 when there is no picture.
  const int image = 4 + 2 * pageCount;
  for (int i = 0; i < pageCount; ++i) {
    const int page = 4 + 2 * i;
    const bool picture = imagePages_[static_cast<std::size_t>(i)];
    // Image pages get only the picture as a resource, and text pages get only the font.
    const std::string resources =
        picture ? "<< /XObject << /Im1 " + std::to_string(image) + " 0 R >> >>" : "<< /Font << /F1 3 0 R >> >>";
    file.Add(page, "<< /Type /Page /Parent 2 0 R /MediaBox " + mediaBox + " /Resources " + resources + " /Contents " +
                       std::to_string(page + 1) + " 0 R >>");
    // The cm matrix scales the image's unit square to the page less its margins and places it at
    // the lower-left margin corner.
    file.AddStream(page + 1, picture ? "q " + Num(pageSize_.width - 2 * margin_) + " 0 0 " +
                                           Num(pageSize_.height - 2 * margin_) + " " + Num(margin_) + " " +
                                           Num(margin_) + " cm /Im1 Do Q"
                                     : ContentStream(pages_[i]));
  }
  if (anyImage) {
    std::string pixels;
    // A 16 by 16 gray image in which pixel (x, y) holds x*16+y, so each of the 256 values appears
    // exactly once and the gray rises along every row.
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) pixels += static_cast<char>(x * 16 + y);
    }
    file.AddStream(image, pixels,
                   "/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceGray /BitsPerComponent 8");
  }
  std::string trailer = "/Root 1 0 R";
  if (title_) {
    const int info = anyImage ? image + 1 : image;
    file.Add(info, "<< /Title " + PdfString(*title_) + " >>");
    trailer += " /Info " + std::to_string(info) + " 0 R";
  }
  // Finish consumes the ObjectFile, hence the move.
  return std::move(file).Finish(trailer);
}

bool PdfWriter::Write(const std::filesystem::path& path) const {
  const std::optional<std::string> bytes = Bytes();
  if (!bytes) return false;
  return WriteFile(path, *bytes);
}

// Each page ends with a form feed, and a page with any text also gets a blank line before it.
// Empty lines before the first text and after the last are dropped. Two or more empty lines
// between texts become one blank line, and a single empty line vanishes: lines a, "", "", b give
// "a\n\nb\n\n\f".
std::string PopplerText(const std::vector<PdfPage>& pages) {
  std::string out;
  for (const PdfPage& page : pages) {
    int emptyRun = 0;
    bool anyText = false;
    for (const std::string& line : page) {
      const std::string text = NormalizedLine(line);
      if (text.empty()) {
        ++emptyRun;
        continue;
      }
      if (anyText && emptyRun >= 2) out += '\n';
      out += text + '\n';
      anyText = true;
      emptyRun = 0;
    }
    out += anyText ? "\n\f" : "\f";
  }
  return out;
}

bool WriteDamagedPdf(const std::filesystem::path& path, PdfDamage damage) {
  std::string bytes;
  // Garbage keeps a header with no objects after it; Truncated keeps the first half of a valid
  // two-page file, which loses its cross-reference table and trailer; NotPdf is plain text with no
  // header.
  switch (damage) {
    case PdfDamage::Garbage:
      bytes = "%PDF-1.4\n";
      for (int i = 0; i < 64; ++i) bytes += "\x13\x37 garbage \xA5\xFE no objects here\n";
      break;
    case PdfDamage::Truncated: {
      PdfWriter writer;
      writer.AddPages(GeneratePages(2, 20));
      const std::string whole = *writer.Bytes();
      bytes = whole.substr(0, whole.size() / 2);
      break;
    }
    case PdfDamage::NotPdf:
      bytes = "This is a plain text file, not a PDF document.\n";
      break;
  }
  return WriteFile(path, bytes);
}

// Returns the program's exit code. It returns -1 for an empty argv, a spawn that fails, a wait
// that fails for a reason other than interruption, or a program ended by a signal. posix_spawnp
// looks up args[0] on PATH.
int RunProgram(const std::vector<std::string>& argv) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // The program's standard output is not wanted; its errors stay visible.
  SpawnActions actions;
  posix_spawn_file_actions_addopen(actions.Get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], actions.Get(), nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  // waitpid is retried whenever a signal interrupts it.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool EncryptWithQpdf(const std::filesystem::path& in, const std::filesystem::path& out, const std::string& userPassword,
                     const std::string& ownerPassword, int bits) {
  // Only 128 and 256 bits are accepted, and at 128 bits qpdf is asked for AES.
  if (bits != 256 && bits != 128) return false;
  std::vector<std::string> argv = {"qpdf", "--encrypt", userPassword, ownerPassword, std::to_string(bits)};
  if (bits == 128) argv.push_back("--use-aes=y");
  // With 256-bit keys qpdf calls an empty owner password beside a user password insecure and
  // wants that confirmed.
  if (bits == 256 && ownerPassword.empty() && !userPassword.empty()) {
    argv.push_back("--allow-insecure");
  }
  // The -- ends the options, so a file name starting with '-' is still taken as a file.
  argv.insert(argv.end(), {"--", in.string(), out.string()});
  return RunProgram(argv) == 0;
}

// The same seed gives the same pages, since std::mt19937 produces a sequence fixed by the
// standard. Sentences run 5 to 14 words: the first word is capitalised, the last ends in a full
// stop, and the others take a comma about one time in nine. The sentence count and the carried
// word both continue across lines and pages.
std::vector<PdfPage> GeneratePages(int pages, int linesPerPage, std::uint32_t seed) {
  static constexpr std::array<const char*, 96> kWords = {
      "the",     "of",       "and",     "to",       "in",        "a",        "is",      "that",    "for",
      "it",      "as",       "was",     "with",     "be",        "by",       "on",      "not",     "he",
      "this",    "are",      "or",      "his",      "from",      "at",       "which",   "but",     "have",
      "an",      "had",      "they",    "you",      "were",      "their",    "one",     "all",     "we",
      "can",     "her",      "has",     "there",    "been",      "if",       "more",    "when",    "will",
      "would",   "who",      "so",      "river",    "morning",   "letter",   "garden",  "window",  "travel",
      "quiet",   "harbour",  "evening", "mountain", "stranger",  "kitchen",  "winter",  "promise", "silver",
      "journey", "village",  "captain", "lantern",  "meadow",    "orchard",  "whisper", "market",  "bridge",
      "doctor",  "answer",   "shadow",  "library",  "measure",   "question", "weather", "history", "reading",
      "careful", "distant",  "gentle",  "slowly",   "nothing",   "another",  "between", "through", "because",
      "without", "remember", "believe", "children", "afternoon", "country"};
  std::mt19937 random(seed);
  auto pick = [&random](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };

  std::vector<PdfPage> out(pages);
  int wordsLeftInSentence = 0;
  std::string carried;  // a word that did not fit the previous line
  for (PdfPage& page : out) {
    for (int l = 0; l < linesPerPage; ++l) {
      std::string line = std::move(carried);
      carried.clear();
      while (true) {
        std::string word = kWords[pick(kWords.size())];
        if (wordsLeftInSentence == 0) {
          wordsLeftInSentence = 5 + static_cast<int>(pick(10));
          // Uppercase by ASCII arithmetic; every word in the list starts with a lower-case letter.
          word[0] = static_cast<char>(word[0] - 'a' + 'A');
        }
        if (--wordsLeftInSentence == 0) {
          word += '.';
        } else if (pick(9) == 0) {
          word += ',';
        }
        const std::size_t needed = line.empty() ? word.size() : line.size() + 1 + word.size();
        // The word that would push the line past kGeneratedLineMax is carried to start the next
        // line. A word longer than the limit still gets a line of its own, because it is carried
        // onto an empty line.
        if (needed > static_cast<std::size_t>(kGeneratedLineMax)) {
          carried = std::move(word);
          break;
        }
        line += (line.empty() ? "" : " ") + word;
      }
      page.push_back(std::move(line));
    }
  }
  return out;
}
