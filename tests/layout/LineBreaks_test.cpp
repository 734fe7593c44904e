#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "layout/LineBreaks.h"

namespace {

// Where plain prose lies around the positions looked at, the breaks are found without the
// iterator: on generated texts of plain prose, and of plain prose among characters that break by
// other rules (digits, quotes, brackets, hyphens, slashes, a no-break space, a Hebrew letter, marks,
// a joiner, ideographs, Thai, an emoji), the last break below every position must be the
// iterator's.
TEST(LineBreaksTest, BreaksAsTheIteratorBreaks) {
  const std::vector<std::u16string> alphabets = {
      u"abcXYZ  \t,.:;!?",
      u"abcdefXYZ      \t,.:;!?"
      u"09\"'()[-/\u00A0\u201C\u201D\u05D0\u0301\u200D\u034F\u4E2D\u6587\u0E20\u0E32"
      u"\u0E29\U0001F600",
  };
  std::mt19937 random(14);
  std::uniform_int_distribution<int> size(2, 40);
  for (const std::u16string& alphabet : alphabets) {
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    for (int round = 0; round < 3000; ++round) {
      std::u16string text;
      for (int n = size(random); static_cast<int>(text.size()) < n;) {
        const std::size_t at = pick(random);
        // A surrogate pair is taken whole.
        if (alphabet[at] >= 0xD800 && alphabet[at] <= 0xDFFF) {
          const std::size_t first = alphabet[at] <= 0xDBFF ? at : at - 1;
          text += alphabet.substr(first, 2);
        } else {
          text += alphabet[at];
        }
      }
      const int length = static_cast<int>(text.size());
      for (int low = 1; low < length; low += 3) {
        for (int high = low; high < length; ++high) {
          ASSERT_EQ(LastLineBreak(text.data(), length, low, high),
                    LastLineBreakByIterator(text.data(), length, low, high))
              << "round " << round << " low " << low << " high " << high << " text " << ::testing::PrintToString(text);
        }
      }
    }
  }
}

}  // namespace
