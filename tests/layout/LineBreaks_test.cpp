#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "layout/LineBreaks.h"

namespace {

// Plain prose is decided without the iterator: every position of generated texts of those
// characters, and the last break below each, must be the iterator's.
TEST(LineBreaksTest, PlainProseBreaksAsTheIteratorBreaks) {
  constexpr std::u16string_view kAlphabet = u"abcXYZ  \t,.:;!?";
  std::mt19937 random(14);
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::uniform_int_distribution<int> size(2, 40);
  for (int round = 0; round < 3000; ++round) {
    std::u16string text(static_cast<std::size_t>(size(random)), u' ');
    for (char16_t& c : text) c = kAlphabet[pick(random)];
    const int length = static_cast<int>(text.size());
    for (int low = 1; low < length; low += 3) {
      for (int high = low; high < length; ++high) {
        ASSERT_EQ(LastLineBreak(text.data(), length, low, high),
                  LastLineBreakByIterator(text.data(), length, low, high))
            << "text \"" << std::string(text.begin(), text.end()) << "\" low " << low << " high " << high;
      }
    }
  }
}

}  // namespace
