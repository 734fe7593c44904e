// What a reader must see of a document's text, worked out without the layout: its lines (split at
// line feeds, CR LF and lone carriage returns) joined without their ends. With "Ignore Line
// Breaks" the lines that the reading options leave out are dropped: empty lines and whole lines
// of fewer than three characters (a carriage return of CR LF counted), such as page numbers. The
// laid-out lines of all screens, joined, must give exactly this, wherever lines are wrapped;
// carriage returns draw nothing and are left out on both sides.
#pragma once

#include <string>
#include <string_view>

inline std::u16string WithoutCarriageReturns(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c != u'\r') out += c;
  }
  return out;
}

inline std::u16string VisibleText(std::u16string_view text, bool ignoreLineBreaks) {
  std::u16string out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string_view::npos) {
      out += text.substr(start);
      break;
    }
    const bool crlf = text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n';
    const std::size_t content = end - start;
    const std::size_t counted = content + (crlf ? 1 : 0);
    if (!(ignoreLineBreaks && (content == 0 || counted < 3))) out += text.substr(start, content);
    start = end + (crlf ? 2 : 1);
  }
  return out;
}
