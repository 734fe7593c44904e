// Several viewers sharing one settings file: saves at once never fail, each keeps what the others
// saved meanwhile, and the recent list is merged whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <latch>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "RegistryStore.h"
#include "support/DeviceFixture.h"

namespace {

constexpr std::u16string_view kRecentKey = u"Software\\Quillane\\Folian\\2.0\\Recent";
constexpr int kSlots = 8;

std::u16string Slot(std::u16string_view field, int slot) {
  return std::u16string(field) + static_cast<char16_t>(u'0' + slot);
}

// A viewer's store of the shared file.
class Viewer {
 public:
  explicit Viewer(const std::filesystem::path& file) : store_(file) {}

  // Writes the recent list as the viewer does: its documents in slots 0.., empty text in the rest.
  LONG SaveRecent(const std::vector<std::string>& documents) {
    HKEY key = nullptr;
    EXPECT_EQ(store_.CreateKey(HKEY_CURRENT_USER, kRecentKey, &key, nullptr), ERROR_SUCCESS);
    store_.MergeAsList(key, {u"Name", u"Location"});
    for (int slot = 0; slot < kSlots; ++slot) {
      const std::string location = slot < static_cast<int>(documents.size()) ? documents[slot] : std::string();
      const std::string name = location.substr(location.find_last_of('/') + 1);
      SetText(key, Slot(u"Name", slot), name);
      SetText(key, Slot(u"Location", slot), location);
    }
    return store_.CloseKey(key);
  }

  LONG SaveNumber(std::u16string_view name, DWORD number) {
    HKEY key = nullptr;
    EXPECT_EQ(store_.CreateKey(HKEY_CURRENT_USER, u"Software\\Viewers", &key, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(store_.SetValue(key, name, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
    return store_.CloseKey(key);
  }

  // The locations of the recent list, slot by slot up to the first empty one.
  std::vector<std::string> Recent() {
    std::vector<std::string> locations;
    HKEY key = nullptr;
    if (store_.OpenKey(HKEY_CURRENT_USER, kRecentKey, &key) != ERROR_SUCCESS) return locations;
    for (int slot = 0; slot < kSlots; ++slot) {
      char text[256] = {};
      DWORD size = sizeof(text) - 1;
      if (store_.QueryValue(key, Slot(u"Location", slot), nullptr, reinterpret_cast<BYTE*>(text), &size) !=
              ERROR_SUCCESS ||
          text[0] == '\0') {
        break;
      }
      locations.emplace_back(text);
    }
    store_.CloseKey(key);
    return locations;
  }

  std::optional<DWORD> Number(std::u16string_view name) {
    HKEY key = nullptr;
    if (store_.OpenKey(HKEY_CURRENT_USER, u"Software\\Viewers", &key) != ERROR_SUCCESS) return std::nullopt;
    DWORD number = 0;
    DWORD size = 4;
    const LONG status = store_.QueryValue(key, name, nullptr, reinterpret_cast<BYTE*>(&number), &size);
    store_.CloseKey(key);
    return status == ERROR_SUCCESS ? std::optional(number) : std::nullopt;
  }

  std::u16string TakeNotice() { return store_.TakeNotice(); }

 private:
  void SetText(HKEY key, const std::u16string& name, const std::string& text) {
    EXPECT_EQ(store_.SetValue(key, name, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>(text.size() + 1)),
              ERROR_SUCCESS);
  }

  RegistryStore store_;
};

class RegistrySharingTest : public ::testing::Test {
 protected:
  std::filesystem::path File() const { return folder_.Path() / "registry"; }

  TempDir folder_;
};

// Six viewers started on the same settings, each opening its own document, save at the same
// moment: every save succeeds, and the file then holds every viewer's document and value.
TEST_F(RegistrySharingTest, SixViewersSavingAtOnceKeepTheUnionOfTheirRecentLists) {
  constexpr int kViewers = 6;
  std::vector<std::unique_ptr<Viewer>> viewers;
  for (int i = 0; i < kViewers; ++i) viewers.push_back(std::make_unique<Viewer>(File()));
  std::latch start(kViewers);
  std::vector<LONG> recentSaved(kViewers, -1);
  std::vector<LONG> numberSaved(kViewers, -1);
  std::vector<std::thread> threads;
  for (int i = 0; i < kViewers; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      recentSaved[i] = viewers[i]->SaveRecent({"/books/book" + std::to_string(i) + ".txt"});
      numberSaved[i] = viewers[i]->SaveNumber(u"Viewer" + std::u16string(1, static_cast<char16_t>(u'0' + i)), i + 1);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kViewers; ++i) {
    EXPECT_EQ(recentSaved[i], ERROR_SUCCESS) << "viewer " << i;
    EXPECT_EQ(numberSaved[i], ERROR_SUCCESS) << "viewer " << i;
    EXPECT_EQ(viewers[i]->TakeNotice(), u"") << "viewer " << i;
  }
  viewers.clear();

  Viewer later(File());
  const std::vector<std::string> recent = later.Recent();
  std::set<std::string> expected;
  for (int i = 0; i < kViewers; ++i) expected.insert("/books/book" + std::to_string(i) + ".txt");
  EXPECT_EQ(std::set<std::string>(recent.begin(), recent.end()), expected);
  EXPECT_EQ(recent.size(), expected.size());
  for (int i = 0; i < kViewers; ++i) {
    EXPECT_EQ(later.Number(u"Viewer" + std::u16string(1, static_cast<char16_t>(u'0' + i))), DWORD(i + 1));
  }
  // Every save wrote a file of its own and renamed it: none is left.
  for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "registry" || name == "registry.lock") << name;
  }
}

// The merge of one viewer's list with what another saved meanwhile: the other's addition stays,
// a document this viewer dropped from its list stays dropped, and this viewer's order comes first.
TEST_F(RegistrySharingTest, ListKeepsAnotherViewersAdditionsAndThisViewersRemovals) {
  struct Case {
    const char* what;
    std::vector<std::string> other;  // the other viewer's list, saved first
    std::vector<std::string> mine;   // then this viewer's
    std::vector<std::string> file;
  };
  const std::vector<Case> cases = {
      {"cleared here, added there", {"/y", "/x"}, {}, {"/y"}},
      {"added on both", {"/y", "/x"}, {"/z", "/x"}, {"/z", "/x", "/y"}},
      {"moved here, added there", {"/y", "/x", "/w"}, {"/w", "/x"}, {"/w", "/x", "/y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(File());
    ASSERT_EQ(Viewer(File()).SaveRecent({"/x", "/w"}), ERROR_SUCCESS);
    Viewer other(File());
    Viewer mine(File());
    ASSERT_EQ(other.SaveRecent(c.other), ERROR_SUCCESS);
    ASSERT_EQ(mine.SaveRecent(c.mine), ERROR_SUCCESS);
    EXPECT_EQ(Viewer(File()).Recent(), c.file);
    EXPECT_EQ(mine.Recent(), c.file);
  }
}

}  // namespace
