// What a reader must see of a document's text, worked out without the layout: its lines (split at
// line feeds, CR LF and lone carriage returns) joined without their ends. With "Ignore Line
// Breaks" the lines that the reading options leave out are dropped: empty lines, whole lines of
// fewer than three characters (a carriage return of CR LF counted), such as page numbers, and the
// document's running heads and feet. The laid-out lines of all screens, joined, must give exactly
// this, wherever lines are wrapped (compared through ComparableShown).
#pragma once

#include <string>
#include <string_view>

#include "layout/LineFitting.h"

inline std::u16string WithoutCarriageReturns(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c != u'\r') out += c;
  }
  return out;
}

// Laid-out text and VisibleText made comparable: carriage returns draw nothing. With "Ignore Line
// Breaks" a line end that joins two lines shows as a space within a line and as nothing where the
// line is wrapped, so spaces, tabs and line ends are left out of both as well: every other
// character must still show, once and in order.
inline std::u16string ComparableShown(std::u16string_view text, bool ignoreLineBreaks) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c == u'\r' || (ignoreLineBreaks && (c == u' ' || c == u'\t' || c == u'\n'))) continue;
    out += c;
  }
  return out;
}

inline std::u16string VisibleText(std::u16string_view text, bool ignoreLineBreaks,
                                  const RunningLines* runningLines = nullptr) {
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
    const bool running = runningLines != nullptr && runningLines->Holds(text.substr(start, content));
    if (!(ignoreLineBreaks && (content == 0 || counted < 3 || running))) out += text.substr(start, content);
    start = end + (crlf ? 2 : 1);
  }
  return out;
}
