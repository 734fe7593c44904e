/*
 * Checks the helpers that split paths and format file details, with table-driven cases. SplitPath
 * splits a path into drive, folder, name and extension, FormatFileSize picks a unit and a number
 * of decimals, and FormatFileTime writes a local date and time. The date and time format calls
 * report buffer sizes and errors. Cases that depend on time set LC_ALL to C and TZ through
 * ScopedEnv, so the expected strings do not depend on the machine running them.
 */
#include "dialogs/FileFormatting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/datetime.h"
#include "platform/file.h"
#include "support/ScopedEnv.h"

namespace {

// Shifts Unix seconds by a fixed offset, scales them to ticks at 10'000'000 per second, and splits
// the result into the low and high 32-bit halves of a FILETIME.
FILETIME FromUnix(std::int64_t seconds) {
  const std::uint64_t ticks = static_cast<std::uint64_t>(seconds + 11644473600) * 10'000'000;
  return {static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
}

TEST(SplitPath, YieldsDriveFolderNameAndExtension) {
  struct Case {
    std::u16string path;
    PathParts parts;
  } cases[] = {
      {u"/home/ann/Documents/Books/a.pdf", {u"", u"/home/ann/Documents/Books/", u"a", u"pdf"}},
      {u"\\Storage Card\\My Documents\\a.b.txt", {u"", u"\\Storage Card\\My Documents\\", u"a.b", u"txt"}},
      {u"C:\\x\\book.PDF", {u"C:", u"\\x\\", u"book", u"PDF"}},
      {u"C:notes", {u"C:", u"", u"notes", u""}},
      {u"/media/ann/card:1/b.txt", {u"", u"/media/ann/card:1/", u"b", u"txt"}},
      {u"/home/ann/.profile", {u"", u"/home/ann/", u".profile", u""}},
      {u"/home/ann/..x", {u"", u"/home/ann/", u".", u"x"}},
      {u"/a.d/readme", {u"", u"/a.d/", u"readme", u""}},
      {u"/a/name.", {u"", u"/a/", u"name", u""}},
      {u"/a/", {u"", u"/a/", u"", u""}},
      {u"", {u"", u"", u"", u""}},
  };
  // A colon makes a drive only at the start ("C:notes"), not inside a folder ("card:1"). A leading
  // dot belongs to the name (".profile"), and the last dot splits off the extension ("..x" gives
  // "." and "x"). Dots in folders are ignored, and a trailing dot leaves the extension empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
    const PathParts parts = SplitPath(c.path);
    EXPECT_EQ(parts.drive, c.parts.drive);
    EXPECT_EQ(parts.folder, c.parts.folder);
    EXPECT_EQ(parts.name, c.parts.name);
    EXPECT_EQ(parts.extension, c.parts.extension);
  }
}

TEST(FormatFileSize, ChangesUnitBelow1024) {
  struct Case {
    std::uint64_t bytes;
    std::u16string text;
  } cases[] = {
      {0, u"0 B"},
      {1023, u"1023 B"},
      {1024, u"1.0 KB"},
      {1536, u"1.5 KB"},
      {1048575, u"1024.0 KB"},
      {1048576, u"1.00 MB"},
      {1073741824, u"1.000 GB"},
      {1099511627776, u"1.0000 TB"},
      {1125899906842624, u"1024.0000 TB"},
  };
  // A unit is kept until the byte count reaches the next power of 1024, and each larger unit adds
  // one decimal. Rounding can therefore show "1024.0 KB" for 1048575 bytes, and TB is the largest
  // unit, so 2^50 bytes reads "1024.0000 TB".
  for (const Case& c : cases) {
    EXPECT_EQ(FormatFileSize(c.bytes), c.text) << c.bytes;
  }
}

TEST(FormatFileTime, WritesLocalDateAndTimeInTheUserLocale) {
  const ScopedEnv locale("LC_ALL", "C");
  struct Case {
    const char* zone;
    FILETIME time;
    std::u16string text;
  } cases[] = {
      {"UTC0", FromUnix(1704164645), u"01/02/24 03:04:05"},  // 2024-01-02 03:04:05 UTC
      {"EST5", FromUnix(1704164645), u"01/01/24 22:04:05"},
      {"UTC0", {0xFFFFFFFF, 0xFFFFFFFF}, u" 00:00:00"},  // cannot be made local
  };
  // Each case sets TZ while the C locale is fixed, so one instant reads five hours earlier under
  // EST5. The all-ones time yields no date, only a space and its time part.
  for (const Case& c : cases) {
    const ScopedEnv zone("TZ", c.zone);
    EXPECT_EQ(FormatFileTime(c.time), c.text) << c.zone;
  }
}

TEST(DateFormat, ReportsTheSizeNeededAndRefusesWhatDoesNotFit) {
  const ScopedEnv locale("LC_ALL", "C");
  const SYSTEMTIME time{2024, 1, 2, 2, 3, 4, 5, 0};
  // With no buffer the call returns the size needed: "01/02/24" is 8 characters plus a terminator,
  // 9. An 8-character buffer then fails with ERROR_INSUFFICIENT_BUFFER, and a zeroed SYSTEMTIME
  // fails with ERROR_INVALID_PARAMETER.
  EXPECT_EQ(GetDateFormatW(LOCALE_SYSTEM_DEFAULT, LOCALE_NOUSEROVERRIDE, &time, nullptr, nullptr, 0), 9);
  WCHAR text[9] = {};
  EXPECT_EQ(GetTimeFormatW(LOCALE_SYSTEM_DEFAULT, 0, &time, nullptr, text, 9), 9);
  EXPECT_EQ(std::u16string(text), u"03:04:05");
  EXPECT_EQ(GetDateFormatW(LOCALE_SYSTEM_DEFAULT, 0, &time, nullptr, text, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  const SYSTEMTIME noDate{};
  EXPECT_EQ(GetDateFormatW(LOCALE_SYSTEM_DEFAULT, 0, &noDate, nullptr, text, 9), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
