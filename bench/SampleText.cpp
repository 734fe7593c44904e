/*
 * Generates English-like text from a seed. A Mersenne Twister drives the counts of sentences and
 * words, the word choice, the commas and the sentence endings, all drawn from fixed tables.
 * WriteSampleText fills a buffer with whole paragraphs up to at least 1 MiB and writes from it
 * until the requested size is reached, then stops. The same seed and size give the same bytes with
 * a given standard library.
 */
#include "SampleText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace {

// Words are picked uniformly, each index drawn from 0 to 47.
constexpr std::array<std::string_view, 48> kWords{
    "the",       "of",     "and",     "a",       "to",      "in",     "reader",    "was",      "that",  "lantern",
    "with",      "it",     "for",     "harbour", "as",      "his",    "quietly",   "on",       "be",    "at",
    "wandering", "letter", "morning", "through", "her",     "old",    "window",    "river",    "never", "remembered",
    "under",     "stone",  "evening", "beneath", "carried", "garden", "whispered", "northern", "we",    "they",
    "uncertain", "road",   "kept",    "bread",   "because", "silver", "mountains", "over"};

// Builds the prose a paragraph at a time.
class ProseGenerator {
 public:
  explicit ProseGenerator(std::uint32_t seed) : random_(seed) {}

  void AppendParagraph(std::string& out) {
    // 2 to 7 sentences, both ends included, joined by single spaces. The closing '\n' keeps each
    // paragraph on one line.
    const int sentences = Between(2, 7);
    for (int s = 0; s < sentences; ++s) {
      if (s > 0) out += ' ';
      AppendSentence(out);
    }
    out += '\n';
  }

 private:
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  void AppendSentence(std::string& out) {
    // 5 to 18 words. The gap before each word after the first is ", " with a chance of 1 in 10,
    // otherwise a space.
    const int words = Between(5, 18);
    for (int w = 0; w < words; ++w) {
      const std::string_view word = kWords[static_cast<std::size_t>(Between(0, kWords.size() - 1))];
      if (w > 0) out += Between(0, 9) == 0 ? ", " : " ";
      const std::size_t start = out.size();
      out += word;
      // Only the first word is capitalized in place, so "reader" starts a sentence as "Reader".
      if (w == 0) out[start] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[start])));
    }
    // Four full stops among six characters make a full stop 4 times in 6, and "?" and "!" once
    // each.
    static constexpr std::string_view kEnds = "....?!";
    out += kEnds[static_cast<std::size_t>(Between(0, kEnds.size() - 1))];
  }

  std::mt19937 random_;
};

}  // namespace

// With bytes = 1.5 MiB, the first pass fills just over 1 MiB of whole paragraphs and writes all of
// it. The second pass refills and writes only what remains, cutting mid-sentence and dropping the
// rest. Zero bytes gives an empty file. Any failed write or close returns false.
bool WriteSampleText(const std::filesystem::path& path, std::size_t bytes, std::uint32_t seed) {
  constexpr std::size_t kBlock = 1 << 20;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  ProseGenerator prose(seed);
  std::string block;
  std::size_t written = 0;
  while (file && written < bytes) {
    while (block.size() < kBlock) prose.AppendParagraph(block);
    const std::size_t take = std::min(block.size(), bytes - written);
    file.write(block.data(), static_cast<std::streamsize>(take));
    written += take;
    block.erase(0, take);
  }
  file.close();
  return static_cast<bool>(file);
}
