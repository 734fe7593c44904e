// Writes the sample PDF document: a short essay set in Helvetica on A5 pages by the tests' PDF
// writer. Usage: make_samples OUT.pdf
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/PdfWriter.h"

namespace {

constexpr std::string_view kTitle = "On Reading Slowly";

// One paragraph a line; an empty line stands between paragraphs.
constexpr std::string_view kEssay = R"(On Reading Slowly

An essay

There is a kind of reader who finishes a book the way a runner finishes a race: out of breath, a little proud, already looking for the next one. I was that reader for most of my life. I kept lists. I counted pages on trains and felt a small, shameful satisfaction when the number in the corner grew large enough to mention.

What cured me was a phone with a screen no bigger than a playing card. I had a long journey ahead, no luggage to speak of, and a novel I had been meaning to read for years. On that little screen the novel came to me a handful of sentences at a time. There was no glancing ahead to see how long the chapter ran, no comforting thickness of paper under the right thumb. There was only the page in front of me, and then, when I pressed a key, the next one.

At first it was maddening. Then, somewhere past the second station, it became something else. I noticed that I was reading each sentence all the way to its full stop. I noticed the commas. A minor character, a café owner who appears for a single paragraph and is never mentioned again, stayed with me for the rest of the day, because for the length of one screen she had been the whole world.

Slowness, it turns out, is not the same as difficulty. A slow reader is not a struggling reader; she is a reader who has stopped treating the text as an obstacle between herself and the end. The end will come. It always does. The question is what one notices on the way.

Some books are written for speed, and there is no harm in reading them quickly. But the books that last tend to reward the other kind of attention: the naïve, patient, almost physical attention of someone who reads aloud to a child, or copies out a poem by hand, or follows a recipe for the first time. Such reading cannot be hurried without losing the thing that made it worth doing.

I do not want to make a virtue of inconvenience. A small screen is a small screen, and there are days when I want the whole chapter spread out in front of me like a map. But I have kept one habit from that journey. When a book matters, I read it a page at a time and I let each page finish before I ask for the next. The list of books I have read has grown much more slowly since then. I have not missed it once.
)";

// Lines of at most this many characters fit the width of an A5 page in Helvetica 12 with room
// to spare.
constexpr std::size_t kLineWidth = 52;
// Paginate opens a new page once the current one holds this many lines, and blank separator lines
// count toward the limit like text lines.
constexpr std::size_t kLinesPerPage = 38;

// Wraps one paragraph at spaces; a UTF-8 letter counts as one character.
std::vector<std::string> Wrap(const std::string& paragraph) {
  // Words come from stream extraction, which splits on any whitespace, so runs of spaces collapse
  // and leading or trailing spaces vanish. A word longer than kLineWidth is never split: it goes
  // on a line of its own.
  std::vector<std::string> lines;
  std::istringstream words(paragraph);
  std::string word;
  std::string line;
  std::size_t lineLength = 0;
  // Counts UTF-8 code points: every byte except a continuation byte (10xxxxxx) counts once, so
  // "café" is 5 bytes but counts 4, and "naïve" is 6 bytes but counts 5.
  const auto length = [](const std::string& s) {
    std::size_t n = 0;
    for (const unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
  };
  while (words >> word) {
    const std::size_t wordLength = length(word);
    // A break happens only when the line already holds text and the space plus the word would pass
    // the width. With a line of 48 characters, a 4-letter word gives 48+1+4=53 > 52 and starts a
    // new line, while a 3-letter word gives exactly 52 and fits.
    if (lineLength > 0 && lineLength + 1 + wordLength > kLineWidth) {
      lines.push_back(line);
      line.clear();
      lineLength = 0;
    }
    if (lineLength > 0) {
      line += ' ';
      ++lineLength;
    }
    line += word;
    lineLength += wordLength;
  }
  // Flushes the last line. A paragraph made only of whitespace yields no lines at all.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Fills pages line by line; a blank line never opens a page.
std::vector<PdfPage> Paginate(std::string_view text) {
  // Starts with one empty page, so back() is always valid. Text with no lines still returns a
  // single empty page.
  std::vector<PdfPage> pages(1);
  const auto add = [&pages](const std::string& line) {
    // The full-page check comes first. A blank line that arrives when the page is full opens the
    // next page and is then dropped there by the check below, instead of taking the old page's
    // last slot.
    if (pages.back().size() == kLinesPerPage) pages.emplace_back();
    // Blank lines are dropped at the top of any page, the first one included.
    if (line.empty() && pages.back().empty()) return;
    pages.back().push_back(line);
  };
  // getline splits kEssay at '\n', so each source line is either a whole paragraph or an empty
  // separator. The raw string starts right after R"(, which makes the title the first paragraph.
  std::istringstream paragraphs{std::string(text)};
  std::string paragraph;
  while (std::getline(paragraphs, paragraph)) {
    if (paragraph.empty()) {
      add("");
      continue;
    }
    for (const std::string& line : Wrap(paragraph)) add(line);
  }
  return pages;
}

}  // namespace

int main(int argc, char** argv) {
  // The program takes exactly one argument, the output path. The exit status is 2 for a usage
  // error and 1 for a failed write.
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_samples OUT.pdf\n");
    return 2;
  }
  PdfWriter writer;
  writer.SetTitle(kTitle);
  // Short-circuit evaluation means Write is never attempted when AddPages fails. Either failure
  // gives the same message.
  if (!writer.AddPages(Paginate(kEssay)) || !writer.Write(argv[1])) {
    std::fprintf(stderr, "make_samples: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
