// The viewer killed with SIGKILL at random moments while it opens documents, changes their font
// and options and saves its settings and cache files. After every kill the settings file loads
// whole and keeps every value of the last save before it, and each cache file is the one before,
// none, or a whole new one whose screens are those a fresh pagination makes. Killed while it saves
// a document's text over an older file, the file is the old text or the whole new one.
//
// FOLIAN_KILL_ROUNDS chooses the number of rounds (50 by default), FOLIAN_KILL_SEED the seed of
// the random choices; the seed is printed, so a failing run can be played again.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/AppFixture.h"
#include "app/ViewerProcess.h"
#include "document/CacheFormat.h"
#include "platform/registry.h"
#include "settings/SettingsKeys.h"
#include "support/PdfWriter.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

unsigned long long FromEnvironment(const char* name, unsigned long long fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : fallback;
}

// Whole-file bytes, or none when the file is missing.
std::optional<std::string> Contents(const fs::path& path) {
  if (!fs::exists(path)) return std::nullopt;
  return ReadWhole(path);
}

bool IsPdf(const fs::path& document) { return document.extension() == ".pdf"; }

// The font a source reads from a cache file: the members the file keeps, set on the font the
// source opened with (a plain text's version 200 keeps width, height and weight; a PDF's 210 the
// height, weight, italic, underline, quality and face).
LOGFONTW StoredFont(const fs::path& document, const CacheFileFields& fields, const LOGFONTW& opened) {
  LOGFONTW font = opened;
  font.lfHeight = fields.font.lfHeight;
  font.lfWeight = fields.font.lfWeight;
  if (IsPdf(document)) {
    font.lfItalic = fields.font.lfItalic;
    font.lfUnderline = fields.font.lfUnderline;
    font.lfQuality = fields.font.lfQuality;
    std::copy(std::begin(fields.font.lfFaceName), std::end(fields.font.lfFaceName), std::begin(font.lfFaceName));
  } else {
    font.lfWidth = fields.font.lfWidth;
  }
  return font;
}

// What a fresh pagination is asked for: a document in a font, with or without the page number.
using FreshKey = std::tuple<std::string, std::uint64_t, std::int32_t>;

struct FreshMap {
  std::vector<std::int32_t> map;
  std::int32_t linesPerScreen = 0;
  std::uint64_t fontDigest = 0;  // of the font the reopened source has
};

class KillDuringSaveTest : public AppTest {
 protected:
  fs::path InDocs(const std::string& name) const { return docs_.Path() / name; }
  static fs::path CacheOf(const fs::path& document) { return document.string() + ".fpc"; }

  // A new device with the viewer's resources: the viewer's window goes with the old one, so the
  // next start is no second start.
  void RestartDevice() {
    EndViewer();
    StartDevice();
    RegisterResources(Module(), &ViewerResources());
  }

  // One viewer run on `document` playing `keys`, killed after `delay` unless it ended before. The
  // exit code when it ended by itself.
  std::optional<int> RunAndKill(const fs::path& document, const std::string& keys, std::chrono::milliseconds delay) {
    Viewer viewer({"--headless", "--keys", keys, document.string()},
                  {{"FOLIAN_CONFIG_DIR", childConfig_.Path().string()},
                   {"XDG_RUNTIME_DIR", runtime_.Path().string()},
                   {"XDG_CACHE_HOME", cacheHome_.Path().string()},
                   {"XDG_DOCUMENTS_DIR", docs_.Path().string()}},
                  scratch_.Path() / "output.log");
    const int code = viewer.Wait(delay);
    if (code >= 0) return code;
    viewer.Kill();
    return std::nullopt;
  }

  // The child's settings file as this process's device reads it: it must load without a word.
  // The recent list's locations, slot by slot.
  std::vector<std::string> LoadChildSettings() {
    // A device of this process whose registry has nothing left to save: replacing it writes nothing
    // over the copy.
    RestartDevice();
    const fs::path file = childConfig_.Path() / "registry";
    fs::remove(ConfigDir() / "registry");
    if (fs::exists(file)) fs::copy_file(file, ConfigDir() / "registry");
    testing::internal::CaptureStderr();
    RestartDevice();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "") << "the settings file loads whole";
    EXPECT_EQ(TakeRegistryNotice(), u"");
    EXPECT_FALSE(fs::exists(childConfig_.Path() / "registry.bad"));
    std::vector<std::string> locations;
    HKEY key = nullptr;
    const std::u16string recent = std::u16string(kSettingsRootKey) + u"\\Recent";
    if (RegOpenKeyExW(HKEY_CURRENT_USER, recent.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return locations;
    for (int slot = 0; slot < 8; ++slot) {
      const std::u16string name = u"Location" + std::u16string(1, static_cast<char16_t>(u'0' + slot));
      char buffer[4096] = {};
      DWORD size = sizeof(buffer);
      DWORD type = 0;
      if (RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
          ERROR_SUCCESS) {
        break;
      }
      const std::string location(buffer, strnlen(buffer, size));
      if (location.empty()) break;
      locations.push_back(location);
    }
    RegCloseKey(key);
    return locations;
  }

  // The map a fresh pagination makes of `document` in the font and with the page number option
  // of `fields`, on a copy without a cache file.
  const FreshMap& Fresh(const fs::path& document, const CacheFileFields& fields) {
    const FreshKey key{document.filename().string(), FontDigest(fields.font), fields.showPage};
    if (const auto known = fresh_.find(key); known != fresh_.end()) return known->second;
    RestartDevice();
    const fs::path copy = scratch_.Path() / document.filename();
    fs::copy_file(document, copy, fs::copy_options::overwrite_existing);
    fs::remove(CacheOf(copy));
    FreshMap made;
    EXPECT_TRUE(Start(copy));
    EXPECT_TRUE(WaitForPagination());
    if (Document() != nullptr) {
      const LOGFONTW font = StoredFont(document, fields, Document()->font);
      if (FontDigest(font) != FontDigest(Document()->font)) {
        App().ChangeFont(font);
        EXPECT_TRUE(WaitForPagination());
      }
    }
    if (Document() != nullptr && Document()->showPage != fields.showPage) {
      Command(IDM_SHOW_PAGE);
      EXPECT_TRUE(WaitForPagination());
    }
    if (const CFormat_General* source = Document(); source != nullptr) {
      EXPECT_EQ(source->paginationStatus.load(), kPaginationComplete);
      EXPECT_EQ(source->ignoreLineBreaks, fields.ignoreLineBreaks) << "no key played changes it";
      made.map.assign(source->pageMap.storage, source->pageMap.storage + source->pageMap.count);
      made.linesPerScreen = source->linesPerScreen;
      made.fontDigest = FontDigest(source->font);
    }
    EndViewer();
    fs::remove(CacheOf(copy));
    return fresh_.emplace(key, std::move(made)).first->second;
  }

  // A cache file that changed in a round: whole, and made for its document as a fresh pagination
  // makes it.
  void CheckNewCacheFile(const fs::path& document, const std::string& bytes) {
    const DocumentKind kind = IsPdf(document) ? DocumentKind::Pdf : DocumentKind::Text;
    const std::int32_t newest = kind == DocumentKind::Pdf ? kCacheVersionPdfPlace : kCacheVersionTextPlace;
    CacheFileFields fields;
    CCacheOfPos map;
    std::int32_t version = 0;
    const std::span<const BYTE> data(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
    ASSERT_EQ(ParseCacheFile(data, kind, newest, fields, map, version), 0) << "a torn cache file";
    // A viewer killed before its pagination completed ends with a place file, which holds no map.
    if (IsPlaceVersion(version)) {
      ++placeFiles_;
      return;
    }
    EXPECT_EQ(fields.fingerprint.documentSize, static_cast<std::int64_t>(fs::file_size(document)));
    const FreshMap& fresh = Fresh(document, fields);
    // A map made in a face that the file cannot keep (a plain text's version 200 keeps no face) is
    // not used when the document is reopened: it is paginated afresh.
    if (!fields.fingerprint.IsNone() && fields.fingerprint.fontDigest != fresh.fontDigest) {
      ++unusedMaps_;
      return;
    }
    EXPECT_EQ(std::vector<std::int32_t>(map.storage, map.storage + map.count), fresh.map)
        << "the screens of a fresh pagination";
    EXPECT_EQ(fields.fingerprint.linesPerScreen, fresh.linesPerScreen);
    ++comparedMaps_;
  }

  TempDir docs_;
  TempDir scratch_;
  TempDir childConfig_;
  TempDir runtime_;
  TempDir cacheHome_;
  std::map<FreshKey, FreshMap> fresh_;
  int comparedMaps_ = 0;
  int unusedMaps_ = 0;
  int placeFiles_ = 0;
};

// What a round plays: reading, the page number option, the backlight option (device settings in
// the settings file) and the font (a new pagination, its cache file written at the end).
std::string PlayedKeys(std::mt19937_64& random) {
  const std::vector<std::string> actions = {
      "wait=pagination", "Right,Right", "Left", "F2,5,6", "F2,5,5", "F2,5,3,Down,Esc,Esc,Esc,text=%,F1",
  };
  std::string keys;
  const int count = 1 + static_cast<int>(random() % 4);
  for (int i = 0; i < count; ++i) {
    std::string action = actions[random() % actions.size()];
    if (const std::size_t mark = action.find('%'); mark != std::string::npos) {
      action.replace(mark, 1, std::to_string(7 + random() % 4));
    }
    keys += (keys.empty() ? "" : ",") + action;
  }
  return keys + ",wait=pagination";
}

TEST_F(KillDuringSaveTest, EverySaveIsWholeOrNotThereAfterAKill) {
  const int rounds = static_cast<int>(FromEnvironment("FOLIAN_KILL_ROUNDS", 50));
  const unsigned long long seed = FromEnvironment("FOLIAN_KILL_SEED", std::random_device{}());
  std::printf("kill test: %d rounds, seed %llu (FOLIAN_KILL_SEED=%llu to play them again)\n", rounds, seed, seed);
  std::fflush(stdout);
  RecordProperty("seed", std::to_string(seed));
  std::mt19937_64 random(seed);

  std::vector<fs::path> documents;
  for (const auto& [name, lines] : {std::pair{"short.txt", 300}, std::pair{"long.txt", 40000}}) {
    std::string text;
    for (int i = 1; i <= lines; ++i) text += "Line " + std::to_string(i) + " of the book, and a few more words.\n";
    std::ofstream(InDocs(name), std::ios::binary) << text;
    documents.push_back(InDocs(name));
  }
  PdfWriter writer;
  ASSERT_TRUE(writer.AddPages(GeneratePages(80, 36)));
  ASSERT_TRUE(writer.Write(InDocs("book.pdf")));
  documents.push_back(InDocs("book.pdf"));

  std::map<fs::path, std::optional<std::string>> caches;
  for (const fs::path& document : documents) caches[document] = std::nullopt;
  std::set<std::string> kept;  // the recent list's locations saved so far
  // How long a run of each document that is not killed takes, as seen so far.
  std::map<fs::path, double> typicalMs;
  for (const fs::path& document : documents) typicalMs[document] = 1500;
  // The temporary files of the saves, and when each was last seen written: one that a round
  // leaves behind is a save the kill cut short.
  std::vector<fs::path> temporaries{childConfig_.Path() / "registry.tmp"};
  for (const fs::path& document : documents) temporaries.push_back(CacheOf(document).string() + ".tmp");
  std::map<fs::path, fs::file_time_type> temporariesSeen;
  int ended = 0;
  int newCacheFiles = 0;
  int cutSaves = 0;
  for (int round = 0; round < rounds; ++round) {
    const fs::path document = documents[random() % documents.size()];
    const std::string keys = PlayedKeys(random);
    // Half the kills fall anywhere in a run, half near its end, where the document is closed and
    // its cache file and the recent list are written.
    const double typical = typicalMs[document];
    const double from = random() % 2 == 0 ? 0 : typical * 0.75;
    const auto delay = std::chrono::milliseconds(
        static_cast<long long>(from) +
        static_cast<long long>(random() % static_cast<unsigned long long>(typical * 1.2 - from + 1)));
    SCOPED_TRACE("round " + std::to_string(round) + ": " + document.filename().string() + " --keys " + keys +
                 ", killed after " + std::to_string(delay.count()) + " ms");
    const Clock::time_point started = Clock::now();
    const std::optional<int> exitCode = RunAndKill(document, keys, delay);
    if (exitCode) {
      ASSERT_EQ(*exitCode, 0) << ReadWhole(scratch_.Path() / "output.log");
      ++ended;
      const double took = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
      typicalMs[document] = 0.7 * typical + 0.3 * took;
    }
    for (const fs::path& temporary : temporaries) {
      std::error_code error;
      const fs::file_time_type written = fs::last_write_time(temporary, error);
      if (error || temporariesSeen[temporary] == written) continue;
      temporariesSeen[temporary] = written;
      ++cutSaves;
    }

    const std::vector<std::string> locations = LoadChildSettings();
    for (const std::string& location : kept) {
      EXPECT_NE(std::find(locations.begin(), locations.end(), location), locations.end())
          << location << " was saved before and is lost";
    }
    if (exitCode) {
      ASSERT_FALSE(locations.empty());
      EXPECT_EQ(locations.front(), document.string()) << "the completed run's last save";
    }
    kept.insert(locations.begin(), locations.end());

    for (const fs::path& each : documents) {
      const std::optional<std::string> now = Contents(CacheOf(each));
      if (now == caches[each]) continue;
      ASSERT_TRUE(now.has_value()) << CacheOf(each) << " vanished";
      CheckNewCacheFile(each, *now);
      caches[each] = now;
      ++newCacheFiles;
    }
    if (HasFatalFailure()) return;
  }
  std::printf(
      "kill test: %d of %d runs ended before their kill; %d kills cut a save short (a temporary file left); %d new "
      "cache files, each whole: %d with the screens of a fresh pagination, %d in a face they cannot keep (paginated "
      "again when reopened), %d places of a pagination left unfinished\n",
      ended, rounds, cutSaves, newCacheFiles, comparedMaps_, unusedMaps_, placeFiles_);
}

// Save As Text of a PDF document (outside the documents folder, so proposed as novel.txt in it),
// the old novel.txt overwritten; the viewer killed anywhere from the start to past a typical save.
TEST_F(KillDuringSaveTest, SavedTextIsTheOldOrTheWholeNewAfterAKill) {
  const int rounds = static_cast<int>(FromEnvironment("FOLIAN_KILL_ROUNDS", 30));
  const unsigned long long seed = FromEnvironment("FOLIAN_KILL_SEED", std::random_device{}());
  std::printf("kill test: %d rounds of Save As Text, seed %llu\n", rounds, seed);
  std::fflush(stdout);
  std::mt19937_64 random(seed);
  PdfWriter writer;
  ASSERT_TRUE(writer.AddPages(GeneratePages(150, 40)));
  const fs::path novel = scratch_.Path() / "novel.pdf";
  ASSERT_TRUE(writer.Write(novel));
  const fs::path target = InDocs("novel.txt");
  const std::string old = "The old text.\n";
  constexpr const char* kKeys = "wait=screen,F2,1,2,F1";

  // A save left to end gives the new text and how long a run takes.
  std::ofstream(target, std::ios::binary) << old;
  const Clock::time_point started = Clock::now();
  ASSERT_EQ(RunAndKill(novel, kKeys, 120s), std::optional<int>(0)) << ReadWhole(scratch_.Path() / "output.log");
  const double typical = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
  const std::string whole = ReadWhole(target);
  ASSERT_GT(whole.size(), 10 * old.size());

  int olds = 0;
  int news = 0;
  for (int round = 0; round < rounds; ++round) {
    std::ofstream(target, std::ios::binary | std::ios::trunc) << old;
    const auto delay = std::chrono::milliseconds(
        static_cast<long long>(random() % static_cast<unsigned long long>(typical * 1.2 + 1)));
    SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(delay.count()) + " ms");
    const std::optional<int> exitCode = RunAndKill(novel, kKeys, delay);
    if (exitCode) {
      ASSERT_EQ(*exitCode, 0) << ReadWhole(scratch_.Path() / "output.log");
    }
    const std::string now = ReadWhole(target);
    if (now == old) {
      ++olds;
    } else {
      ASSERT_EQ(now.size(), whole.size()) << "a torn text file";
      ASSERT_TRUE(now == whole) << "a text file of other bytes";
      ++news;
    }
  }
  std::printf("kill test: %d texts left old, %d whole new\n", olds, news);
}

}  // namespace
