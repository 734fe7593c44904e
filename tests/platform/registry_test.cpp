/*
 * Tests the registry layer, which keeps HKEY_CURRENT_USER in a text file named registry in the
 * device's config directory. Values are written through the Reg calls, then StartDevice restarts
 * the device so the file is read back, and the tests compare stored types, bytes and file text.
 * RegCloseKey is where a save is tried, as its ERROR_WRITE_FAULT results show. The tests cover
 * names that ignore case, key creation, size queries and handle lifetime. They also cover
 * recovery: damaged lines are skipped with one standard-error line, an unreadable file is set
 * aside as registry.bad, and failed saves, forced by a directory at registry.lock, are told once
 * on standard error and through TakeRegistryNotice.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "support/DeviceFixture.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes Utf16Bytes(std::u16string_view text) {
  Bytes bytes;
  for (char16_t unit : text) {
    // The low byte comes first, the UTF-16LE order used for wide string data.
    bytes.push_back(static_cast<BYTE>(unit & 0xFF));
    bytes.push_back(static_cast<BYTE>(unit >> 8));
  }
  return bytes;
}

// The bytes are copied as they are with no terminator added; callers that want one put it inside
// the string_view length.
Bytes NarrowBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

class RegistryTest : public DeviceTest {
 protected:
  // Failures are reported with EXPECT rather than ASSERT because fatal gtest assertions need a
  // void function; on failure the key stays null.
  HKEY Create(std::u16string_view path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, std::u16string(path).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    return key;
  }

  HKEY Open(std::u16string_view path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, std::u16string(path).c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    return key;
  }

  static LONG Set(HKEY key, std::u16string_view name, DWORD type, const Bytes& data) {
    return RegSetValueExW(key, std::u16string(name).c_str(), 0, type, data.data(), static_cast<DWORD>(data.size()));
  }

  static LONG SetDword(HKEY key, std::u16string_view name, DWORD value) {
    // The size is always 4; the test below shows that three bytes of REG_DWORD give
    // ERROR_INVALID_PARAMETER.
    return RegSetValueExW(key, std::u16string(name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
  }

  // The stored type and bytes, or nothing.
  static std::optional<std::pair<DWORD, Bytes>> Get(HKEY key, std::u16string_view name) {
    DWORD type = 0;
    DWORD size = 0;
    const std::u16string text(name);
    // The first call passes no buffer and asks only for type and size; the second fills a buffer
    // of that size. A zero-length value gives an empty vector.
    if (RegQueryValueExW(key, text.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
    Bytes data(size);
    if (RegQueryValueExW(key, text.c_str(), nullptr, &type, data.data(), &size) != ERROR_SUCCESS) return std::nullopt;
    // Trims the vector if the second read reports fewer bytes than the first.
    data.resize(size);
    return std::make_pair(type, data);
  }

  std::filesystem::path File() const { return ConfigDir() / "registry"; }

  std::string FileText() const {
    std::ifstream in(File(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(RegistryTest, ValuesSurviveARestartByteForByte) {
  struct Case {
    std::u16string key;
    std::u16string name;
    DWORD type;
    Bytes data;
  };
  // Each case must come back with the same type and exactly the same bytes, whether wide or
  // narrow, with or without a terminator, empty, holding control units, or with a name or key path
  // full of quotes, backslashes and newlines.
  const std::u16string font = u"Software\\Quillane\\Folian\\2.0\\Font";
  const std::vector<Case> cases = {
      {font, u"Typeface", REG_SZ, Utf16Bytes(std::u16string(u"DejaVu Sans\0", 12))},
      {font, u"Height", REG_DWORD, {0xEC, 0xFF, 0xFF, 0xFF}},
      {u"Software\\Recent", u"Name0", REG_SZ, NarrowBytes(std::string_view("book.pdf\0", 9))},
      {u"Software\\Recent", u"Name1", REG_SZ, NarrowBytes(std::string_view("\xC5\xBC\xC3\xB3\xC5\x82w.txt\0", 11))},
      {u"Software\\Recent", u"Location0", REG_SZ, NarrowBytes(std::string_view("\xFF\xFE\x80 \x01\0", 6))},
      {u"Software\\Recent", u"Empty", REG_SZ, {}},
      {u"Software\\Recent", u"Unterminated", REG_SZ, Utf16Bytes(u"ab")},
      {u"Software\\Odd", u"Escapes", REG_SZ, Utf16Bytes(std::u16string(u"q\"b\\s\n\t\x01\xD800\xDBFF\x00e9\0", 12))},
      {u"Software\\Odd", u"we\"ird\\na\nme", REG_BINARY, {0x00, 0x01, 0xFF}},
      {u"Software\\Odd", u"", REG_NONE, {}},
      {u"Software\\Odd %41 [x]\x01\xD800", u"Value", REG_DWORD, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    HKEY key = Create(c.key);
    ASSERT_EQ(Set(key, c.name, c.type, c.data), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  }

  // StartDevice reloads from the file, so every check after it reads what was parsed back rather
  // than what was kept in memory.
  StartDevice();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    HKEY key = Open(c.key);
    const auto stored = Get(key, c.name);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->first, c.type);
    EXPECT_EQ(stored->second, c.data);
    RegCloseKey(key);
  }

  const std::string text = FileText();
  EXPECT_NE(text.find("[Software\\Quillane\\Folian\\2.0\\Font]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"Height\"=dword:ffffffec\n"), std::string::npos) << text;
  // Wide text is written as sz with its terminator escaped as \0, while narrow bytes are marked
  // sz-bytes so a reload gives back bytes, not wide text.
  EXPECT_NE(text.find("\"Typeface\"=sz:\"DejaVu Sans\\0\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"Name0\"=sz-bytes:\"book.pdf\\0\"\n"), std::string::npos) << text;
  struct stat st;
  ASSERT_EQ(::stat(File().c_str(), &st), 0);
  // The file must be readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A deleted value is gone after a restart too; its neighbours stay; a second delete finds none.
TEST_F(RegistryTest, DeletedValueStaysDeleted) {
  HKEY key = Create(u"Software\\Keep");
  ASSERT_EQ(SetDword(key, u"Mode", 1), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, u"Other", 2), ERROR_SUCCESS);
  // "MODE" deletes "Mode" because value names ignore case, so the second delete then finds
  // nothing.
  EXPECT_EQ(RegDeleteValueW(key, u"MODE"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(key, u"Mode"), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  StartDevice();
  key = Open(u"Software\\Keep");
  EXPECT_FALSE(Get(key, u"Mode").has_value());
  EXPECT_TRUE(Get(key, u"Other").has_value());
  RegCloseKey(key);
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheCaseFirstWritten) {
  HKEY key = Create(u"Software\\Quillane\\Font");
  ASSERT_EQ(SetDword(key, u"Height", 1), ERROR_SUCCESS);
  RegCloseKey(key);

  HKEY other = Open(u"SOFTWARE\\quillane\\FONT");
  // The key opened in different case and the name "HEIGHT" reach the value created above and
  // overwrite it.
  ASSERT_EQ(SetDword(other, u"HEIGHT", 2), ERROR_SUCCESS);
  RegCloseKey(other);

  StartDevice();
  HKEY again = Open(u"software\\Quillane\\font");
  const auto stored = Get(again, u"height");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->second, (Bytes{2, 0, 0, 0}));
  RegCloseKey(again);
  const std::string text = FileText();
  // Both the key and the value keep the spelling they were first created with, while the data is
  // the later 2.
  EXPECT_NE(text.find("[Software\\Quillane\\Font]\n\"Height\"=dword:00000002\n"), std::string::npos) << text;
}

TEST_F(RegistryTest, KeysAndQueriesFollowTheDeviceConventions) {
  DWORD disposition = 0;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"A\\B\\C", 0, nullptr, 0, 0, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  HKEY same = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"a\\b\\c", 0, nullptr, 0, 0, nullptr, &same, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  // Opening the same key again gives a separate handle that must be closed on its own, as the loop
  // at the end does.
  EXPECT_NE(same, key);
  HKEY middle = Open(u"A\\B");  // made on the way
  ASSERT_EQ(Set(key, u"Text", REG_SZ, NarrowBytes("hello")), ERROR_SUCCESS);

  DWORD type = 0;
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"Text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  // "hello" has no terminator, so the stored size is 5.
  EXPECT_EQ(size, 5u);
  BYTE small[4] = {};
  size = sizeof(small);
  // A buffer that is too small gives ERROR_MORE_DATA, and size is set to the 5 bytes needed.
  EXPECT_EQ(RegQueryValueExW(key, u"Text", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  // The value belongs only to A\B\C; its parent A\B, created along the way, does not see it.
  EXPECT_EQ(RegQueryValueExW(middle, u"Text", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);

  const BYTE three[3] = {1, 2, 3};
  EXPECT_EQ(RegSetValueExW(key, u"Short", 0, REG_DWORD, three, 3), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(Get(key, u"Short").has_value());

  HKEY missing = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"A\\Nothing", 0, 0, &missing), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"A\\Nothing", 0, 0, &missing), ERROR_FILE_NOT_FOUND)
      << "open never creates";
  // A doubled backslash makes an empty path part, which is rejected rather than merged.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"A\\\\B", 0, 0, &missing), ERROR_INVALID_PARAMETER);

  for (HKEY open : {key, same, middle}) ASSERT_EQ(RegCloseKey(open), ERROR_SUCCESS);
  // Once closed, a handle gives ERROR_INVALID_HANDLE for every later call.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueExW(key, u"Text", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
  EXPECT_EQ(SetDword(key, u"Late", 1), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, DamagedFileLoadsTheSoundLinesAndSaysSoOnce) {
  // Only "Good" and "Text" are sound. "Orphan" follows a header with no closing bracket, so it
  // must not land in Software\A, and "Bytes" is cut short.
  std::ofstream(File(), std::ios::binary) << "; written by hand\n"
                                             "[Software\\A]\n"
                                             "\"Good\"=dword:00000001\n"
                                             "\"Bad\"=dword:xyz\n"
                                             "not a line of the registry\n"
                                             "\"Text\"=sz-bytes:\"ok\\0\"\n"
                                             "\"Cut\"=sz:\"no end\n"
                                             "[Software\\Broken\n"
                                             "\"Orphan\"=dword:00000002\n"
                                             "\"Bytes\"=hex(3):01,0\n"
                                             "\"\xFF\"=dword:00000003\n";
  testing::internal::CaptureStderr();
  StartDevice();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("line 4"), std::string::npos) << said;
  EXPECT_NE(said.find(File().string()), std::string::npos) << said;

  HKEY key = Open(u"Software\\A");
  EXPECT_EQ(Get(key, u"Good"), std::make_pair(REG_DWORD, Bytes{1, 0, 0, 0}));
  EXPECT_EQ(Get(key, u"Text"), std::make_pair(REG_SZ, NarrowBytes(std::string_view("ok\0", 3))));
  for (const char16_t* lost : {u"Bad", u"Cut", u"Orphan", u"Bytes"})
    EXPECT_FALSE(Get(key, lost).has_value()) << "line kept";

  // The next save writes a sound file that loads without a word.
  ASSERT_EQ(SetDword(key, u"New", 7), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  testing::internal::CaptureStderr();
  StartDevice();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  key = Open(u"Software\\A");
  EXPECT_EQ(Get(key, u"Good"), std::make_pair(REG_DWORD, Bytes{1, 0, 0, 0}));
  EXPECT_EQ(Get(key, u"New"), std::make_pair(REG_DWORD, Bytes{7, 0, 0, 0}));
  RegCloseKey(key);
}

TEST_F(RegistryTest, FailedSaveKeepsThePreviousFileAndTheChanges) {
  HKEY key = Create(u"Software\\A");
  ASSERT_EQ(SetDword(key, u"Value", 1), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  const std::string before = FileText();

  // A folder where the lock file of saves goes stops the save, even for root.
  const std::filesystem::path blocker = ConfigDir() / "registry.lock";
  std::filesystem::remove(blocker);
  std::filesystem::create_directory(blocker);
  std::ofstream(blocker / "inside") << "x";
  key = Open(u"Software\\A");
  ASSERT_EQ(SetDword(key, u"Value", 2), ERROR_SUCCESS);
  // The set succeeded, but the save at close fails and leaves the file exactly as it was.
  EXPECT_EQ(RegCloseKey(key), ERROR_WRITE_FAULT);
  EXPECT_EQ(FileText(), before);

  // The change is not lost: the device writes it when it ends.
  std::filesystem::remove_all(blocker);
  // With the lock directory gone, the device's end writes the pending change before the restart
  // reads it.
  StartDevice();
  key = Open(u"Software\\A");
  EXPECT_EQ(Get(key, u"Value"), std::make_pair(REG_DWORD, Bytes{2, 0, 0, 0}));
  RegCloseKey(key);
}

// A file that is not the registry's at all is set aside whole, the registry starts empty, and what
// happened is told once: a line on standard error and a notice for the user.
TEST_F(RegistryTest, GarbageFileIsSetAsideWholeAndToldOnce) {
  std::string garbage;
  // A fixed byte pattern, so the set-aside copy can be compared byte for byte.
  for (int i = 0; i < 3000; ++i) garbage += static_cast<char>((i * 7919 + 13) % 256);
  std::ofstream(File(), std::ios::binary) << garbage;
  testing::internal::CaptureStderr();
  StartDevice();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("set aside as " + File().string() + ".bad"), std::string::npos) << said;
  std::ifstream aside(File().string() + ".bad", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), garbage);
  EXPECT_EQ(TakeRegistryNotice(),
            u"The settings file was damaged and has been set aside as registry.bad.\r\n"
            u"Settings that could not be read are back at their defaults.");
  // A notice is handed out once; taking it again gives an empty string.
  EXPECT_EQ(TakeRegistryNotice(), u"");

  HKEY key = nullptr;
  // The registry starts empty, so even the Software key is missing.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  key = Create(u"Software\\A");
  ASSERT_EQ(SetDword(key, u"Value", 5), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  testing::internal::CaptureStderr();
  StartDevice();
  // The file saved after the set-aside loads cleanly, with no line and no notice.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(TakeRegistryNotice(), u"");
  key = Open(u"Software\\A");
  EXPECT_EQ(Get(key, u"Value"), std::make_pair(REG_DWORD, Bytes{5, 0, 0, 0}));
  RegCloseKey(key);
}

// Saves that keep failing are told once, on standard error and as a notice, with the reason; the
// device's end then says nothing more.
TEST_F(RegistryTest, SavesThatFailAreToldOnce) {
  std::filesystem::create_directories(ConfigDir() / "registry.lock" / "inside");
  testing::internal::CaptureStderr();
  // Three saves fail in a row, yet below there is only one notice and one standard-error line.
  for (DWORD value = 1; value <= 3; ++value) {
    HKEY key = Create(u"Software\\A");
    ASSERT_EQ(SetDword(key, u"Value", value), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_WRITE_FAULT);
  }
  EXPECT_EQ(TakeRegistryNotice(),
            u"Settings cannot be saved: Is a directory.\r\nChanges will be lost when the viewer closes.");
  EXPECT_EQ(TakeRegistryNotice(), u"");
  StartDevice();
  const std::string said = testing::internal::GetCapturedStderr();
  // The standard-error line gives the notice text with its line break turned into a space,
  // followed by the file path in brackets.
  EXPECT_EQ(said, "folian: Settings cannot be saved: Is a directory. Changes will be lost when the viewer closes. (" +
                      File().string() + ")\n");
}

}  // namespace
