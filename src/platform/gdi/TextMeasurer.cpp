#include "platform/TextMeasurer.h"

#include "DeviceFont.h"
#include "FontTable.h"
#include "Shaping.h"

namespace {

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

TextMeasurer::TextMeasurer(HDC dc) {
  latin_.fill(kUnknown);
  if (!Device::Exists()) return;
  table_ = &Device::Current().Fonts();
  font_ = table_->SelectedFont(dc);
}

TextMeasurer::~TextMeasurer() = default;

bool TextMeasurer::Shapes(char32_t c) { return NeedsShaping(c); }

int TextMeasurer::Learn(char32_t c) {
  const int advance = table_->Advance(*font_, c);
  if (advance < 0) negative_ = true;
  if (c < 0x100) {
    latin_[c] = advance;
  } else if (c < 0x10000) {
    std::unique_ptr<Page>& page = pages_[c >> 8];
    if (!page) {
      page = std::make_unique<Page>();
      page->fill(kUnknown);
    }
    (*page)[c & 0xFF] = advance;
  } else {
    beyond_[c] = advance;
  }
  return advance;
}

// The loop of DeviceFont::Measure, reading the measurer's copies of the font's advances. For a
// Latin-1 character an advance not yet known reads as kUnknown, so large that it ends the loop
// like a character beyond the width; it is learnt there.
int TextMeasurer::Fit(const WCHAR* text, int count, int maxExtent) {
  if (!Valid() || count < 0 || (text == nullptr && count > 0)) return -1;
  const std::int64_t limit = maxExtent;
  // Text with a character that shapes measures by clusters, and the whole piece around such a
  // character is shaped (its Latin letters kerned too): the font measures it, as for
  // GetTextExtentExPointW, which decides on the whole text alike.
  const std::u16string_view whole(text, static_cast<std::size_t>(count));
  if (Needs(whole).shaping) return static_cast<int>(table_->Fit(*font_, whole, limit));
  std::int64_t width = 0;
  int i = 0;
  while (i < count) {
    char32_t c = text[i];
    if (c < 0x100) {
      width += latin_[c];
      if (width <= limit) {
        ++i;
        continue;
      }
      width -= latin_[c];
      if (latin_[c] != kUnknown) break;
      width += Learn(c);
      if (width > limit) break;
      ++i;
      continue;
    }
    int units = 1;
    if (IsHighSurrogate(c) && i + 1 < count && IsLowSurrogate(text[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      units = 2;
    }
    width += Advance(c);
    if (width > limit) break;
    i += units;
  }
  return i;
}
