/*
 * Checks the platform's Win32-style file calls against the host file system, with each test
 * working in the temporary folder its own fixture holds. The fixture names files there in two
 * forms: UTF-16 for the Win32 calls and native for host-side calls. It seeds content with
 * std::ofstream and reads back through ReadFile. Each test then checks both the call's return with
 * GetLastError and what actually landed on the host, through stat, extended attributes, utimensat,
 * mkfifo and std::filesystem.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/file.h"
#include "support/DeviceFixture.h"

namespace {

class FileTest : public ::testing::Test {
 protected:
  // Widens each byte of the native path into one UTF-16 unit, which carries the ASCII names these
  // tests use unchanged.
  std::u16string Path(std::string_view name) const {
    const std::string native = (dir_.Path() / name).string();
    return std::u16string(native.begin(), native.end());
  }
  std::filesystem::path Native(std::string_view name) const { return dir_.Path() / name; }

  void Write(std::string_view name, std::string_view content) const {
    std::ofstream(Native(name), std::ios::binary) << content;
  }

  // Returns only the bytes actually read, so an empty string means the read hit the end. A failed
  // read is recorded as a test failure and leaves read at 0, which also gives an empty string.
  static std::string Read(HANDLE file, DWORD count) {
    std::string text(count, '\0');
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(file, text.data(), count, &read, nullptr));
    text.resize(read);
    return text;
  }

  TempDir dir_;
};

TEST_F(FileTest, ReadWriteSeekAndSize) {
  HANDLE file = CreateFileW(Path("a.txt").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, "hello world", 11, &written, nullptr));
  EXPECT_EQ(written, 11u);
  // Set to 7 first, so the check proves that GetFileSize writes the high half (here 0) rather than
  // leaving it untouched.
  DWORD high = 7;
  EXPECT_EQ(GetFileSize(file, &high), 11u);
  EXPECT_EQ(high, 0u);

  struct Seek {
    LONG distance;
    DWORD method;
    DWORD position;
    std::string next;  // the next three bytes read from there
  };
  // Seeks run in order, and each read moves the position on by what it read. After reading wor at
  // 6 the position is 9, so -4 from the current position lands on 5. Seeking past the end to 20 is
  // allowed and reads nothing.
  const Seek seeks[] = {
      {6, FILE_BEGIN, 6, "wor"}, {-5, FILE_END, 6, "wor"}, {-4, FILE_CURRENT, 5, " wo"},
      {0, FILE_END, 11, ""},     {20, FILE_BEGIN, 20, ""}, {0, FILE_BEGIN, 0, "hel"},
  };
  for (const Seek& seek : seeks) {
    EXPECT_EQ(SetFilePointer(file, seek.distance, nullptr, seek.method), seek.position);
    EXPECT_EQ(Read(file, 3), seek.next);
  }

  LONG distanceHigh = 0;
  // The last read of hel left the position at 3. Seeking to 2 with distanceHigh supplied must give
  // back a high half of 0.
  EXPECT_EQ(SetFilePointer(file, 2, &distanceHigh, FILE_BEGIN), 2u);
  EXPECT_EQ(distanceHigh, 0);
  // Going back 10 from 2 would reach -8, so the seek fails with ERROR_NEGATIVE_SEEK.
  EXPECT_EQ(SetFilePointer(file, -10, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 2u) << "a refused seek leaves the position";
  ASSERT_TRUE(CloseHandle(file));
}

// A named pipe without a writer opens at once (an open that waited for a writer would hold the
// caller for good); reading it then finds its end, and a writer's bytes arrive as from a file.
TEST_F(FileTest, NamedPipeOpensWithoutWaitingForAWriter) {
  ASSERT_EQ(::mkfifo(Native("pipe").c_str(), 0600), 0);
  HANDLE file = CreateFileW(Path("pipe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // With no writer yet, the read returns at once with no bytes instead of blocking.
  EXPECT_EQ(Read(file, 16), "");
  {
    std::ofstream writer(Native("pipe"), std::ios::binary);
    writer << "through the pipe" << std::flush;
    // The 16 bytes flushed by the writer come back whole through the handle opened earlier.
    EXPECT_EQ(Read(file, 16), "through the pipe");
  }
  ASSERT_TRUE(CloseHandle(file));
}

TEST_F(FileTest, DispositionsCreateOpenAndTruncate) {
  struct Case {
    DWORD disposition;
    bool exists;
    bool opens;
    DWORD sizeAfter;
    DWORD error;  // GetLastError after the call
  };
  // An existing file holds the five bytes 12345, so a sizeAfter of 5 means the file was kept and 0
  // means it was created or truncated. CREATE_ALWAYS and OPEN_ALWAYS still set
  // ERROR_ALREADY_EXISTS when they succeed on an existing file.
  const Case cases[] = {
      {CREATE_NEW, true, false, 5, ERROR_FILE_EXISTS},
      {CREATE_NEW, false, true, 0, NO_ERROR},
      {CREATE_ALWAYS, true, true, 0, ERROR_ALREADY_EXISTS},
      {CREATE_ALWAYS, false, true, 0, NO_ERROR},
      {OPEN_EXISTING, true, true, 5, NO_ERROR},
      {OPEN_EXISTING, false, false, 0, ERROR_FILE_NOT_FOUND},
      {OPEN_ALWAYS, true, true, 5, ERROR_ALREADY_EXISTS},
      {OPEN_ALWAYS, false, true, 0, NO_ERROR},
      {TRUNCATE_EXISTING, true, true, 0, NO_ERROR},
      {TRUNCATE_EXISTING, false, false, 0, ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "disposition " << c.disposition << (c.exists ? " on a file" : " on nothing"));
    // Starts each case from nothing, since the previous case may have created or kept the file.
    std::filesystem::remove(Native("d.txt"));
    if (c.exists) Write("d.txt", "12345");
    HANDLE file = CreateFileW(Path("d.txt").c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              c.disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Checked before the ASSERT, so the error is compared even when the open outcome is wrong.
    EXPECT_EQ(GetLastError(), c.error);
    ASSERT_EQ(file != INVALID_HANDLE_VALUE, c.opens);
    if (!c.opens) continue;
    EXPECT_EQ(GetFileSize(file, nullptr), c.sizeAfter);
    CloseHandle(file);
  }
}

TEST_F(FileTest, FailuresReportTheDeviceErrors) {
  // A missing folder gives ERROR_PATH_NOT_FOUND, while a missing file in an existing folder gives
  // ERROR_FILE_NOT_FOUND.
  const std::u16string inMissingFolder = Path("none/a.txt");
  EXPECT_EQ(CreateFileW(inMissingFolder.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(GetFileAttributesW(Path("missing.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(DeleteFileW(Path("missing.txt").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // A lone high surrogate cannot become a host name, so the call refuses it as an invalid name.
  const char16_t badName[] = {u'/', u't', 0xD800, u'\0'};
  EXPECT_EQ(GetFileAttributesW(badName), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);

  // Handles are checked and a closed one is never handed out again.
  Write("x.txt", "x");
  HANDLE first = CreateFileW(Path("x.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_TRUE(CloseHandle(first));
  HANDLE second = CreateFileW(Path("x.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  // The second open must get a new handle value, so the stale first handle cannot reach the second
  // file.
  EXPECT_NE(second, first);
  char byte;
  DWORD read = 0;
  EXPECT_FALSE(ReadFile(first, &byte, 1, &read, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(CloseHandle(first));
  EXPECT_FALSE(WriteFile(second, "y", 1, &read, nullptr)) << "opened for reading only";
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(second);

  // Moving never replaces; folders are made once.
  Write("y.txt", "y");
  // MoveFileW refuses an existing target; only MoveFileExW with MOVEFILE_REPLACE_EXISTING
  // overwrites one. The next steps show this by y.txt ending up with x.txt's content.
  EXPECT_FALSE(MoveFileW(Path("x.txt").c_str(), Path("y.txt").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(MoveFileW(Path("x.txt").c_str(), Path("z.txt").c_str()));
  EXPECT_TRUE(std::filesystem::exists(Native("z.txt")));
  EXPECT_TRUE(
      MoveFileExW(Path("z.txt").c_str(), Path("y.txt").c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_FALSE(std::filesystem::exists(Native("z.txt")));
  std::string moved;
  std::ifstream(Native("y.txt")) >> moved;
  EXPECT_EQ(moved, "x");
  EXPECT_TRUE(CreateDirectoryW(Path("sub").c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryW(Path("sub").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // A folder reports FILE_ATTRIBUTE_DIRECTORY alone.
  EXPECT_EQ(GetFileAttributesW(Path("sub").c_str()), FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(FileTest, ReadOnlyIsTheOwnersWritePermission) {
  Write("r.txt", "keep");
  ASSERT_TRUE(SetFileAttributesW(Path("r.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  struct stat st;
  ASSERT_EQ(::stat(Native("r.txt").c_str(), &st), 0);
  // Setting read-only must clear every write bit on the host file, for owner, group and others.
  EXPECT_EQ(st.st_mode & 0222, 0u);
  EXPECT_EQ(GetFileAttributesW(Path("r.txt").c_str()), FILE_ATTRIBUTE_READONLY);

  // Refused as on the device, even for a user whom the permissions would not stop.
  EXPECT_EQ(CreateFileW(Path("r.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // The refused CREATE_ALWAYS must not have truncated the file either, so it keeps its four bytes.
  EXPECT_FALSE(DeleteFileW(Path("r.txt").c_str()));
  EXPECT_EQ(std::filesystem::file_size(Native("r.txt")), 4u);

  ASSERT_TRUE(SetFileAttributesW(Path("r.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesW(Path("r.txt").c_str()), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(DeleteFileW(Path("r.txt").c_str()));
}

TEST_F(FileTest, HiddenSystemAndArchiveLiveBesideTheFile) {
  Write("h.txt", "h");
  // Writing a probe attribute first shows whether the host file system keeps user extended
  // attributes at all.
  if (::setxattr(Native("h.txt").c_str(), "user.probe", "1", 1, 0) != 0) {
    GTEST_SKIP() << "the temporary folder keeps no user extended attributes";
  }
  const DWORD bits = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
  // Hidden and archive have no permission bit, so they are stored in an extended attribute while
  // the file keeps its name.
  ASSERT_TRUE(SetFileAttributesW(Path("h.txt").c_str(), bits));
  EXPECT_TRUE(std::filesystem::exists(Native("h.txt"))) << "never renamed";
  EXPECT_EQ(GetFileAttributesW(Path("h.txt").c_str()), bits);
  char text[16] = {};
  // The attribute holds the bits as decimal text, hidden 2 plus archive 32 giving 34. Reading one
  // byte short of the buffer keeps the zeroed last byte as the terminator.
  ASSERT_GT(::getxattr(Native("h.txt").c_str(), "user.folian.attributes", text, sizeof(text) - 1), 0);
  EXPECT_STREQ(text, "34");

  WIN32_FIND_DATAW found{};
  // A find must report the same stored bits as GetFileAttributesW.
  HANDLE find = FindFirstFileW(Path("h.*").c_str(), &found);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(found.dwFileAttributes, bits);
  FindClose(find);

  ASSERT_TRUE(SetFileAttributesW(Path("h.txt").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM));
  EXPECT_EQ(GetFileAttributesW(Path("h.txt").c_str()), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM);
  ASSERT_TRUE(SetFileAttributesW(Path("h.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesW(Path("h.txt").c_str()), FILE_ATTRIBUTE_NORMAL);
  // Going back to FILE_ATTRIBUTE_NORMAL must leave no extended attribute behind, so reading it
  // fails.
  EXPECT_LT(::getxattr(Native("h.txt").c_str(), "user.folian.attributes", text, sizeof(text)), 0);
}

TEST_F(FileTest, FindMatchesPatternsWithoutRegardToCaseInNameOrder) {
  // Each file holds two bytes, so every file found reports size 2, while the folder Sub reports 0
  // with only the directory bit.
  for (const char* name : {"beta.txt", "Alpha.TXT", "a.b.txt", "gamma.pdf", "notes", "Beta2.txt"}) Write(name, "12");
  std::filesystem::create_directory(Native("Sub"));
  struct Case {
    std::string pattern;
    std::vector<std::u16string> names;
  };
  // Names come back sorted without regard to case, so Alpha.TXT falls between a.b.txt and
  // beta.txt. Both * and *.* match names without a dot, such as notes and Sub, and neither yields
  // . or .. entries.
  const Case cases[] = {
      {"*.txt", {u"a.b.txt", u"Alpha.TXT", u"beta.txt", u"Beta2.txt"}},
      {"*.PDF", {u"gamma.pdf"}},
      {"?eta.*", {u"beta.txt"}},
      {"*.*", {u"a.b.txt", u"Alpha.TXT", u"beta.txt", u"Beta2.txt", u"gamma.pdf", u"notes", u"Sub"}},
      {"*", {u"a.b.txt", u"Alpha.TXT", u"beta.txt", u"Beta2.txt", u"gamma.pdf", u"notes", u"Sub"}},
      {"NOTES", {u"notes"}},
      {"b*t", {u"beta.txt", u"Beta2.txt"}},
      {"x*", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    WIN32_FIND_DATAW data{};
    std::vector<std::u16string> names;
    HANDLE find = FindFirstFileW(Path(c.pattern).c_str(), &data);
    // A pattern matching nothing makes the first call fail with ERROR_FILE_NOT_FOUND rather than
    // return an empty search.
    if (find == INVALID_HANDLE_VALUE) {
      EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    } else {
      do {
        names.emplace_back(data.cFileName);
        const bool folder = names.back() == u"Sub";
        EXPECT_EQ(data.dwFileAttributes, folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(data.nFileSizeLow, folder ? 0u : 2u);
      } while (FindNextFileW(find, &data));
      // The loop ends on the first FindNextFileW failure, which must be ERROR_NO_MORE_FILES and
      // not some other error.
      EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
      EXPECT_TRUE(FindClose(find));
    }
    EXPECT_EQ(names, c.names);
  }
  WIN32_FIND_DATAW data{};
  // A pattern in a missing folder reports the path, not the file, as missing.
  EXPECT_EQ(FindFirstFileW(Path("none/*").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

// FILETIME splits the 64-bit count of 100-nanosecond ticks into low and high halves; these two
// helpers pack and unpack it.
FILETIME FromTicks(std::uint64_t ticks) { return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)}; }
std::uint64_t TicksOf(const FILETIME& time) {
  return static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

constexpr std::uint64_t kUnixEpoch = 116444736000000000;  // 1970-01-01 in file time

TEST_F(FileTest, FileTimesCountFrom1601) {
  Write("t.txt", "t");
  const std::filesystem::path native = Native("t.txt");
  // Seconds since 1970 times 10^7 give ticks. So 1234567890.5 s becomes 12345678905000000 ticks,
  // and 1000000000 s becomes 10000000000000000.
  const timespec times[2] = {{1000000000, 0}, {1234567890, 500000000}};  // access, write
  ASSERT_EQ(::utimensat(AT_FDCWD, native.c_str(), times, 0), 0);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(Path("t.txt").c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(TicksOf(data.ftLastWriteTime), kUnixEpoch + 12345678905000000);
  EXPECT_EQ(TicksOf(data.ftLastAccessTime), kUnixEpoch + 10000000000000000);
  // Creation time is only checked to be set, since the test cannot choose it.
  EXPECT_NE(TicksOf(data.ftCreationTime), 0u);
  EXPECT_EQ(data.nFileSizeLow, 1u);

  struct Case {
    std::uint64_t ticks;
    SYSTEMTIME expected;
  };
  // Expected fields follow SYSTEMTIME order: year, month, day of week, day, hour, minute, second,
  // millisecond. 1601-01-01 is a Monday (1) and 1970-01-01 a Thursday (4).
  const Case cases[] = {
      {0, {1601, 1, 1, 1, 0, 0, 0, 0}},
      {kUnixEpoch, {1970, 1, 4, 1, 0, 0, 0, 0}},
      {kUnixEpoch + 12345678905000000, {2009, 2, 5, 13, 23, 31, 30, 500}},
      {kUnixEpoch + 9510969599999 * 10000, {2271, 5, 2, 23, 15, 59, 59, 999}},
      {0x7FFFFFFFFFFFFFFF, {30828, 9, 4, 14, 2, 48, 5, 477}},
  };
  for (const Case& c : cases) {
    SYSTEMTIME got{};
    const FILETIME time = FromTicks(c.ticks);
    ASSERT_TRUE(FileTimeToSystemTime(&time, &got));
    // Compares as vectors, so a failure prints every field at once.
    const auto fields = [](const SYSTEMTIME& t) {
      return std::vector<int>{t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
    };
    EXPECT_EQ(fields(got), fields(c.expected)) << c.ticks;
  }
  // A count with the top bit set is refused.
  const FILETIME tooLarge = FromTicks(0x8000000000000000);
  SYSTEMTIME unused{};
  EXPECT_FALSE(FileTimeToSystemTime(&tooLarge, &unused));
}

TEST_F(FileTest, LocalFileTimeFollowsTheTimeZone) {
  // Saves TZ so it can be put back whatever the conversion does.
  const char* saved = std::getenv("TZ");
  const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
  ::setenv("TZ", "UTC-2", 1);
  ::tzset();
  // In a POSIX TZ string, UTC-2 means two hours east of UTC. Local time is therefore UTC plus 2 *
  // 3600 * 10^7 ticks.
  const FILETIME utc = FromTicks(kUnixEpoch);
  FILETIME local{};
  // Keeps the result, so TZ is restored before an ASSERT could return early.
  const BOOL converted = FileTimeToLocalFileTime(&utc, &local);
  if (previous)
    ::setenv("TZ", previous->c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
  ASSERT_TRUE(converted);
  EXPECT_EQ(TicksOf(local), kUnixEpoch + 2ull * 3600 * 10000000);
}

}  // namespace
