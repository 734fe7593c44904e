// The recent-documents list: its order rules, its registry form and its pop-up menu.
#include "reading/Recent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "support/DeviceFixture.h"

namespace {

constexpr const WCHAR* kRecentKey = u"Software\\Quillane\\Folian\\2.0\\Recent";

// The list's locations are returned in its order, from index 0, the newest, to the end.
std::vector<std::string> Locations(const CRecent& list) {
  std::vector<std::string> locations;
  for (std::int32_t i = 0; i < list.GetCount(); ++i) locations.emplace_back(list.GetLocation(i).Text());
  return locations;
}

void Add(CRecent& list, const std::string& location) {
  // The display name is the part after the last slash, as a file name would be.
  list.Add(location.c_str(), CMyString(location.c_str()).AfterLast('/'));
}

// The slot number is a single character, so this is only correct for slots 0 to 9.
std::u16string Slot(const char16_t* prefix, int i) {
  return prefix + std::u16string(1, static_cast<char16_t>(u'0' + i));
}

struct RawValue {
  DWORD type = REG_NONE;
  std::string bytes;  // terminator included
};

// The value's type and raw bytes; none when it cannot be read.
std::optional<RawValue> ReadRaw(const std::u16string& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kRecentKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  char buffer[256] = {};
  DWORD size = sizeof(buffer);
  RawValue value;
  const LONG result = RegQueryValueExW(key, name.c_str(), nullptr, &value.type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return std::nullopt;
  // The returned size includes the terminator the value was stored with, so a blank slot reads as
  // a single zero byte.
  value.bytes.assign(buffer, size);
  return value;
}

// Writes the values as raw bytes with their terminator.
void WriteRaw(const std::vector<std::pair<std::u16string, std::string>>& values) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kRecentKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  for (const auto& [name, text] : values) {
    RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
  }
  RegCloseKey(key);
}

class RecentTest : public DeviceTest {
 protected:
  // A new device whose registry starts empty.
  void FreshRegistry() {
    StartDevice();
    std::filesystem::remove(ConfigDir() / "registry");
    StartDevice();
  }
};

TEST_F(RecentTest, NewestFirstWithinTheCapacity) {
  struct Case {
    const char* what;
    std::vector<std::string> added;
    std::vector<std::string> expected;
  } cases[] = {
      {"five documents keep the last four", {"/d/1", "/d/2", "/d/3", "/d/4", "/d/5"}, {"/d/5", "/d/4", "/d/3", "/d/2"}},
      {"entry 2 again trades places with entry 0", {"/d/1", "/d/2", "/d/3", "/d/1"}, {"/d/1", "/d/2", "/d/3"}},
      {"the newest again changes nothing", {"/d/1", "/d/2", "/d/2"}, {"/d/2", "/d/1"}},
      {"paths differing in case are two entries", {"/d/A.txt", "/d/a.txt"}, {"/d/a.txt", "/d/A.txt"}},
      {"a full list takes a known entry without dropping one",
       {"/d/1", "/d/2", "/d/3", "/d/4", "/d/2"},
       {"/d/2", "/d/3", "/d/4", "/d/1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRecent list;
    for (const std::string& location : c.added) Add(list, location);
    EXPECT_EQ(Locations(list), c.expected);
    EXPECT_EQ(list.GetCount(), static_cast<std::int32_t>(c.expected.size()));
  }
}

TEST_F(RecentTest, AKnownEntryKeepsItsName) {
  CRecent list;
  list.Add("/d/a.txt", "a.txt");
  list.Add("/d/b.txt", "b.txt");
  // The existing entry is moved to the front with its first name, and the new name is ignored.
  EXPECT_EQ(list.Add("/d/a.txt", "renamed"), 2);
  EXPECT_STREQ(list.GetName(0).Text(), "a.txt");
  EXPECT_EQ(list.GetName(2).Length(), 0);  // past the end
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(RecentTest, SavesEightSlotsAsRawBytes) {
  CRecent list;
  list.Add("/d/one.txt", "one.txt");
  list.Add("/d/caf\xc3\xa9.pdf", "caf\xc3\xa9.pdf");
  // The newest entry goes to slot 0. Names and locations are written as their raw UTF-8 bytes plus
  // a terminator, not as wide text.
  ASSERT_EQ(list.Save(), 0);

  const std::vector<std::pair<std::u16string, std::string>> expected = {
      {u"Name0", std::string("caf\xc3\xa9.pdf", 9) + '\0'},
      {u"Location0", std::string("/d/caf\xc3\xa9.pdf", 12) + '\0'},
      {u"Name1", std::string("one.txt") + '\0'},
      {u"Location1", std::string("/d/one.txt") + '\0'},
  };
  for (const auto& [name, bytes] : expected) {
    const std::optional<RawValue> value = ReadRaw(name);
    ASSERT_TRUE(value) << std::string(name.begin(), name.end());
    EXPECT_EQ(value->type, REG_SZ);
    EXPECT_EQ(value->bytes, bytes);
  }
  // Every slot up to RecentSlots is written, and those without an entry hold just the terminator.
  for (int i = 2; i < RecentSlots; ++i) {
    for (const char16_t* prefix : {u"Name", u"Location"}) {
      const std::optional<RawValue> value = ReadRaw(Slot(prefix, i));
      ASSERT_TRUE(value) << i;
      EXPECT_EQ(value->bytes, std::string(1, '\0')) << i;
    }
  }

  // Cleared and saved, every slot is empty.
  list.Clear();
  ASSERT_EQ(list.Save(), 0);
  for (int i = 0; i < RecentSlots; ++i) EXPECT_EQ(ReadRaw(Slot(u"Name", i))->bytes, std::string(1, '\0')) << i;
}

TEST_F(RecentTest, LoadsWhatWasSavedAfterARestart) {
  CRecent saved;
  for (const char* location : {"/d/1.txt", "/d/2.txt", "/e/\xc3\xa9.pdf"}) Add(saved, location);
  ASSERT_EQ(saved.Save(), 0);

  // Restarting the device means the second list can only read what was persisted.
  StartDevice();
  CRecent loaded;
  ASSERT_EQ(loaded.Load(), 0);
  EXPECT_EQ(Locations(loaded), Locations(saved));
  for (std::int32_t i = 0; i < saved.GetCount(); ++i) EXPECT_STREQ(loaded.GetName(i).Text(), saved.GetName(i).Text());
}

TEST_F(RecentTest, LoadStopsAtTheFirstIncompleteSlot) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::u16string, std::string>> values;
    std::int32_t result;
    std::vector<std::string> expected;
  } cases[] = {
      {"an empty name",
       {{u"Name0", "a"},
        {u"Location0", "/a"},
        {u"Name1", ""},
        {u"Location1", "/b"},
        {u"Name2", "c"},
        {u"Location2", "/c"}},
       0,
       {"/a"}},
      {"an empty location", {{u"Name0", "a"}, {u"Location0", "/a"}, {u"Name1", "b"}, {u"Location1", ""}}, 0, {"/a"}},
      {"a missing value", {{u"Name0", "a"}, {u"Location0", "/a"}, {u"Name1", "b"}}, -6, {"/a"}},
      {"slots past the capacity",
       {{u"Name0", "a"},
        {u"Location0", "/a"},
        {u"Name1", "b"},
        {u"Location1", "/b"},
        {u"Name2", "c"},
        {u"Location2", "/c"},
        {u"Name3", "d"},
        {u"Location3", "/d"},
        {u"Name4", "e"},
        {u"Location4", "/e"}},
       0,
       {"/a", "/b", "/c", "/d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshRegistry();
    WriteRaw(c.values);
    CRecent list;
    EXPECT_EQ(list.Load(), c.result);
    EXPECT_EQ(Locations(list), c.expected);
  }
}

TEST_F(RecentTest, FirstStartCreatesTheKeyAndLoadsNothing) {
  CRecentMenu menu;
  // With no saved slots, Load returns -6, the list stays empty and no pop-up is built, yet the key
  // now exists.
  EXPECT_EQ(menu.Load(), -6);
  EXPECT_EQ(menu.GetCount(), 0);
  EXPECT_EQ(menu.GetPopup(), nullptr);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kRecentKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
}

struct MenuEntry {
  UINT id;
  std::u16string text;
  bool separator;
  bool operator==(const MenuEntry&) const = default;
};

// Items are read by position, so the result keeps the menu's order. Text longer than 63 characters
// is cut.
std::vector<MenuEntry> Entries(HMENU menu) {
  std::vector<MenuEntry> entries;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    WCHAR text[64] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_ID | MIIM_TYPE;
    info.dwTypeData = text;
    info.cch = 64;
    GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
    entries.push_back({info.wID, text, (info.fType & MFT_SEPARATOR) != 0});
  }
  return entries;
}

TEST_F(RecentTest, PopupListsTheEntriesThenClearRecent) {
  CRecentMenu menu;
  menu.AddDocument("/d/a.txt", "a.txt");
  menu.AddDocument("/d/\xc3\xa9t\xc3\xa9.pdf", "\xc3\xa9t\xc3\xa9.pdf");
  ASSERT_NE(menu.GetPopup(), nullptr);
  // Newest first, the entries take consecutive command ids from the top. A separator and the clear
  // command always close the pop-up.
  EXPECT_EQ(Entries(menu.GetPopup()), (std::vector<MenuEntry>{{12548, u"\u00e9t\u00e9.pdf", false},
                                                              {12549, u"a.txt", false},
                                                              {0, u"", true},
                                                              {40042, u"Clear Recent", false}}));
  EXPECT_STREQ(menu.GetLocation(1).Text(), "/d/a.txt");

  // Each addition is saved at once.
  CRecentMenu reloaded;
  ASSERT_EQ(reloaded.Load(), 0);
  EXPECT_EQ(reloaded.GetCount(), 2);
  // Two documents give four items in the pop-up: the two entries, the separator and the clear
  // command.
  EXPECT_EQ(Entries(reloaded.GetPopup()).size(), 4u);

  // The attached flag is set only to show that Clear resets it together with the pop-up.
  menu.SetAttached(true);
  menu.Clear();
  EXPECT_EQ(menu.GetCount(), 0);
  EXPECT_EQ(menu.GetPopup(), nullptr);
  EXPECT_FALSE(menu.IsAttached());
}

}  // namespace
