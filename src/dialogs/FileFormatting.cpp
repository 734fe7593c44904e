/*
 * Turns paths, sizes and file times into the parts and texts that the file dialogs show. SplitPath
 * peels a drive, then a folder, then an extension off the path, and each step works only on what
 * the previous one left. FormatFileSize formats with snprintf and widens the ASCII result, and
 * FormatFileTime takes its date and time texts from the system locale's formats.
 */
#include "dialogs/FileFormatting.h"

#include <array>
#include <cstdio>

#include "platform/datetime.h"
#include "platform/file.h"

namespace {

constexpr std::u16string_view kSeparators = u"/\\";

std::u16string Widen(const char* text) {
  std::u16string wide;
  // Each byte becomes one UTF-16 unit, which is enough for the ASCII text that snprintf produces
  // here.
  for (; *text != '\0'; ++text) wide += static_cast<char16_t>(static_cast<unsigned char>(*text));
  return wide;
}

}  // namespace

PathParts SplitPath(std::u16string_view path) {
  PathParts parts;
  const std::size_t colon = path.find(u':');
  // When the path has no separator, find_first_of gives npos, so "C:file" still yields the drive
  // "C:".
  if (colon != std::u16string_view::npos && colon < path.find_first_of(kSeparators)) {
    parts.drive = path.substr(0, colon + 1);
    path.remove_prefix(colon + 1);
  }
  const std::size_t lastSeparator = path.find_last_of(kSeparators);
  if (lastSeparator != std::u16string_view::npos) {
    parts.folder = path.substr(0, lastSeparator + 1);
    path.remove_prefix(lastSeparator + 1);
  }
  const std::size_t dot = path.rfind(u'.');
  // A dot at position 0 starts the name, so ".txt" is all name; "C:/docs/a.b.pdf" gives "C:",
  // "/docs/", "a.b" and "pdf".
  if (dot != std::u16string_view::npos && dot > 0) {
    parts.name = path.substr(0, dot);
    parts.extension = path.substr(dot + 1);
  } else {
    parts.name = path;
  }
  return parts;
}

std::u16string FileTypeDescription(std::u16string_view extension) {
  std::u16string lower;
  std::u16string upper;
  for (char16_t c : extension) {
    lower += c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    upper += c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
  }
  // The extension is compared without case, so "PDF" and "Pdf" match too; any other extension
  // shows in upper case and then in lower case, e.g. "Htm" gives "HTM File (*.htm)".
  if (lower == u"pdf") return u"Adobe PDF (*.PDF)";
  if (lower == u"txt") return u"Text (*.txt)";
  if (extension.empty()) return u"File";
  return upper + u" File (*." + lower + u")";
}

std::u16string FormatFileSize(std::uint64_t bytes) {
  std::array<char, 64> text{};
  if (bytes < 1024) {
    std::snprintf(text.data(), text.size(), "%d B", static_cast<int>(bytes));
    return Widen(text.data());
  }
  constexpr std::array<const char*, 4> kUnits{"%.1f KB", "%.2f MB", "%.3f GB", "%.4f TB"};
  // E.g. 1536 bytes gives 1.5 "KB"; 1048576 divides once more to 1.00 "MB". The loop stops at TB,
  // so larger sizes show as more than 1024 TB.
  double value = static_cast<double>(bytes) / 1024.0;
  std::size_t unit = 0;
  while (value >= 1024.0 && unit + 1 < kUnits.size()) {
    value /= 1024.0;
    ++unit;
  }
  std::snprintf(text.data(), text.size(), kUnits[unit], value);
  return Widen(text.data());
}

std::u16string FormatFileTime(const FILETIME& time) {
  FILETIME local{};
  SYSTEMTIME fields{};
  // When the conversion fails, fields stays zeroed, and the formats are given that zero date and
  // time.
  if (FileTimeToLocalFileTime(&time, &local)) FileTimeToSystemTime(&local, &fields);
  constexpr DWORD kFlags = LOCALE_NOUSEROVERRIDE;
  std::array<WCHAR, 64> date{};
  std::array<WCHAR, 64> clock{};
  GetDateFormatW(LOCALE_SYSTEM_DEFAULT, kFlags, &fields, nullptr, date.data(), static_cast<int>(date.size()));
  GetTimeFormatW(LOCALE_SYSTEM_DEFAULT, kFlags, &fields, nullptr, clock.data(), static_cast<int>(clock.size()));
  return std::u16string(date.data()) + u" " + clock.data();
}
