#include "layout/LineBreaks.h"

#include <array>
#include <cstdint>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

namespace {

// Line breaking classes of the plain prose characters; 0 for every other character.
constexpr std::uint8_t kOther = 0, kLetter = 1, kSpace = 2, kTab = 3, kInfix = 4, kExclamation = 5;

constexpr std::array<std::uint8_t, 128> MakeProseClasses() {
  std::array<std::uint8_t, 128> classes{};
  for (int c = 'a'; c <= 'z'; ++c) classes[static_cast<std::size_t>(c)] = kLetter;
  for (int c = 'A'; c <= 'Z'; ++c) classes[static_cast<std::size_t>(c)] = kLetter;
  classes[' '] = kSpace;
  classes['\t'] = kTab;
  for (const char c : {',', '.', ':', ';'}) classes[static_cast<std::size_t>(c)] = kInfix;
  for (const char c : {'!', '?'}) classes[static_cast<std::size_t>(c)] = kExclamation;
  return classes;
}

constexpr std::array<std::uint8_t, 128> kProseClasses = MakeProseClasses();

std::uint8_t ProseClassOf(char16_t c) { return c < 128 ? kProseClasses[c] : kOther; }

// The iterator every thread's own is cloned from, made once for the process: ICU's service cache
// behind createLineInstance is filled by the first caller, and a thread that made its own beside
// another's would read that cache while it is written.
const icu::BreakIterator* PrototypeIterator() {
  static const std::unique_ptr<icu::BreakIterator> prototype = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) made.reset();
    return made;
  }();
  return prototype.get();
}

// One iterator per thread, made once: making one costs far more than a line.
icu::BreakIterator* LineIterator() {
  thread_local const std::unique_ptr<icu::BreakIterator> iterator(
      PrototypeIterator() != nullptr ? PrototypeIterator()->clone() : nullptr);
  return iterator.get();
}

}  // namespace

int LastLineBreakByIterator(const char16_t* text, int length, int low, int high) {
  icu::BreakIterator* iterator = LineIterator();
  if (iterator == nullptr || low > high) return -1;
  UErrorCode status = U_ZERO_ERROR;
  UText source = UTEXT_INITIALIZER;
  utext_openUChars(&source, text, length, &status);
  iterator->setText(&source, status);
  const int found = U_SUCCESS(status) ? iterator->preceding(high + 1) : -1;
  utext_close(&source);
  return found >= low ? found : -1;
}

int LastLineBreak(const char16_t* text, int length, int low, int high) {
  if (low > high) return -1;
  // Among plain prose a break lies after a space before a letter or tab, and after a tab, ! or ?
  // before a letter: nothing breaks before a space or an infix mark, nor before a tab but after a
  // space, and letters and infix marks hold to what follows them, whatever stands around. Only a
  // break after blanks depends on more: on what stands before them (an opening bracket or a quote
  // holds to what follows it, spaces between or not).
  for (int p = high; p >= low; --p) {
    const std::uint8_t after = ProseClassOf(text[p]);
    const std::uint8_t before = ProseClassOf(text[p - 1]);
    if (after == kOther || before == kOther) return LastLineBreakByIterator(text, length, low, high);
    const bool blankBefore = before == kSpace || before == kTab;
    // An infix mark after a blank breaks from it before a digit (" .5").
    if (blankBefore && after == kInfix && p + 1 < length && ProseClassOf(text[p + 1]) == kOther) {
      return LastLineBreakByIterator(text, length, low, high);
    }
    if (!(after == kLetter && (blankBefore || before == kExclamation)) && !(after == kTab && before == kSpace)) {
      continue;
    }
    if (!blankBefore) return p;
    int q = p - 2;
    while (q >= 0 && (text[q] == u' ' || text[q] == u'\t')) --q;
    if (q < 0 || ProseClassOf(text[q]) != kOther) return p;
    return LastLineBreakByIterator(text, length, low, high);
  }
  return -1;
}
