// TextMeasurer: measures lines with one font on one thread without taking the font table's lock
// for every line. An extension of the device (Win32 has no counterpart) for the plain-text
// pagination, which measures every line of a document with the font of its context.
//
// A measurer takes the font selected into a context when it is made and keeps it: a later
// SelectObject or DeleteObject does not change what it measures with. Its advances are the
// font's own: the first time it meets a character it asks the font for the advance under the
// table's lock (as GetTextExtentExPointW does) and keeps a copy, which it reads afterwards without
// any lock. A font's advance for a character never changes once measured, so Fit gives exactly the
// fit count of GetTextExtentExPointW on a context with that font selected. Text with a character
// that shapes (Shapes) is measured by its shaped clusters instead, under the lock, as
// GetTextExtentExPointW measures it.
//
// Not thread-safe: one thread uses a measurer. Any number of measurers may exist at once, beside
// contexts that measure and draw with the same font on other threads.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/types.h"

class DeviceFont;
class FontTable;

class TextMeasurer {
 public:
  // Measures with the font selected into `dc`; not valid when `dc` is not a live context or its
  // font cannot be loaded.
  explicit TextMeasurer(HDC dc);
  ~TextMeasurer();
  TextMeasurer(const TextMeasurer&) = delete;
  TextMeasurer& operator=(const TextMeasurer&) = delete;

  bool Valid() const { return font_ != nullptr; }

  // The fit of GetTextExtentExPointW(dc, text, count, maxExtent, &fit, nullptr, &size) with the
  // measurer's font: the UTF-16 units of the leading characters whose extent is at most
  // `maxExtent` (a surrogate pair is one character; measuring stops at the first character beyond
  // it). -1 when the measurer is not valid or count is negative.
  int Fit(const WCHAR* text, int count, int maxExtent);

  // True for a character that is measured with its neighbours (shaped: Arabic, Indic scripts,
  // combining marks and the like): Advance does not give its share of a text's extent. None is
  // below kFirstShaped.
  static bool Shapes(char32_t c);
  static constexpr char32_t kFirstShaped = 0x300;

  // An advance not yet known (see LatinAdvances): beyond any width.
  static constexpr std::int32_t kUnknown = 1 << 30;

  // The advances of U+0000 to U+00FF as far as the measurer knows them, kUnknown for the others
  // (Advance learns them), for a loop that sums the advances of much text itself.
  const std::int32_t* LatinAdvances() const { return latin_.data(); }
  // False once the font gave the measurer a negative advance (no sane font does): the extent of a
  // text may then fall as it grows.
  bool AdvancesNeverNegative() const { return !negative_; }

  // The advance that GetTextExtentExPointW adds for the character `c` (a code point: a surrogate
  // pair's character, or a lone surrogate as itself). The measurer must be valid.
  int Advance(char32_t c) {
    if (c < 0x100) {
      const std::int32_t known = latin_[c];
      if (known != kUnknown) return known;
    } else if (c < 0x10000) {
      if (const Page* page = pages_[c >> 8].get()) {
        const std::int32_t known = (*page)[c & 0xFF];
        if (known != kUnknown) return known;
      }
    } else if (auto found = beyond_.find(c); found != beyond_.end()) {
      return found->second;
    }
    return Learn(c);
  }

 private:
  using Page = std::array<std::int32_t, 256>;  // advances of 256 code points

  // Asks the font for an advance the measurer has not seen and keeps it.
  int Learn(char32_t c);

  FontTable* table_ = nullptr;
  std::shared_ptr<DeviceFont> font_;
  Page latin_;                                    // U+0000 to U+00FF; kUnknown until known
  std::array<std::unique_ptr<Page>, 256> pages_;  // the rest of the Basic Multilingual Plane, alike
  std::unordered_map<char32_t, int> beyond_;      // beyond it
  bool negative_ = false;                         // a negative advance was learnt
};
