#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "AppFixture.h"
#include "document/CacheFile.h"

namespace {

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using CacheOnCloseTest = AppTest;

// The fields and map of a cache file, or nothing when it does not parse.
std::optional<std::pair<CacheFileFields, std::vector<std::int32_t>>> ReadCache(const std::filesystem::path& cache,
                                                                               std::int32_t& version) {
  CacheFileFields fields;
  CCacheOfPos map;
  if (ReadCacheFile(cache.u16string().c_str(), DocumentKind::Text, kCacheVersionTextPlace, fields, map, version) != 0) {
    return std::nullopt;
  }
  return std::pair{fields, std::vector<std::int32_t>(map.storage, map.storage + map.count)};
}

// Closing the viewer, or opening another document, at any moment of a pagination (also right after
// "Show Page" restarted it) leaves the file a complete pagination writes, or a place file of the
// place on display: never a map that a pagination did not finish.
TEST_F(CacheOnCloseTest, LeavingDuringPaginationSavesACompleteMapOrThePlace) {
  const auto book = WriteBook("book.txt", 4000);
  const auto other = WriteBook("other.txt", 10);
  const std::filesystem::path cache = book.string() + ".fpc";

  ASSERT_TRUE(Start(book));
  ASSERT_TRUE(WaitForPagination());
  SendMessageW(App().MainWindow, WM_CLOSE, 0, 0);
  EndViewer();
  const std::string complete = ReadWhole(cache);
  ASSERT_GT(complete.size(), 100u);

  enum class Leave { CloseWindow, OpenAnother };
  for (Leave leave : {Leave::CloseWindow, Leave::OpenAnother}) {
    for (bool restarted : {false, true}) {
      for (int entries : {0, 1, 2, 8, 40, 200}) {
        SCOPED_TRACE(::testing::Message() << (leave == Leave::CloseWindow ? "close" : "open another") << ", after "
                                          << entries << " entries" << (restarted ? ", Show Page twice" : ""));
        std::filesystem::remove(cache);
        ASSERT_TRUE(Start(book));
        ASSERT_TRUE(headless::PumpUntil(
            [&] {
              return Document()->EntryCount() >= entries || Document()->paginationStatus != kPaginationInProgress;
            },
            std::chrono::seconds(60)));
        if (restarted) {
          SendMessageW(App().MainWindow, WM_COMMAND, IDM_SHOW_PAGE, 0);
          SendMessageW(App().MainWindow, WM_COMMAND, IDM_SHOW_PAGE, 0);
        }
        if (leave == Leave::OpenAnother) App().LoadDocument(CMyString(other.c_str()));
        SendMessageW(App().MainWindow, WM_CLOSE, 0, 0);
        EndViewer();
        const std::string written = ReadWhole(cache);
        if (written == complete) continue;
        std::int32_t version = 0;
        const auto read = ReadCache(cache, version);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(version, kCacheVersionTextPlace);
        EXPECT_EQ(read->second, std::vector<std::int32_t>{0}) << "the first screen was on display";
      }
    }
  }
}

// A book closed before its pagination ends reopens where the reader was, in the font and with
// the options chosen; readers of the format that know only maps never take the place for one.
TEST_F(CacheOnCloseTest, ABookClosedBeforeItsPaginationEndsReopensAtItsPlace) {
  const auto book = WriteBook("long.txt", 60000);
  const std::filesystem::path cache = book.string() + ".fpc";
  ASSERT_TRUE(Start(book));
  LOGFONTW font = Document()->font;
  font.lfHeight = -15;
  font.lfItalic = 1;
  App().ChangeFont(font);
  App().ChangeIgnoreLineBreaks(true);
  ASSERT_TRUE(headless::PumpUntil([&] { return !App().ScreenAwaited; }, std::chrono::seconds(60)));
  for (int i = 0; i < 5; ++i) ASSERT_EQ(App().NextScreen(), 1);
  const bool unfinished = Document()->paginationStatus == kPaginationInProgress;
  SendMessageW(App().MainWindow, WM_CLOSE, 0, 0);
  EndViewer();

  std::int32_t version = 0;
  const auto read = ReadCache(cache, version);
  ASSERT_TRUE(read.has_value());
  std::int32_t place = 0;
  if (unfinished) {
    EXPECT_EQ(version, kCacheVersionTextPlace);
    ASSERT_EQ(read->second.size(), 1U);
    place = read->second[0];
    EXPECT_GT(place, 0);
    // A reader of versions 200 and 210 refuses the file as too new.
    CacheFileFields fields;
    CCacheOfPos map;
    std::int32_t older = 0;
    EXPECT_EQ(ReadCacheFile(cache.u16string().c_str(), DocumentKind::Text, kCacheVersionText, fields, map, older),
              kNoUsableFile);
  } else {
    place = read->second[static_cast<std::size_t>(read->first.currentPage)];
  }

  ASSERT_TRUE(Start(book));
  ASSERT_TRUE(WaitForPagination());
  EXPECT_EQ(Document()->font.lfHeight, -15);
  EXPECT_EQ(Document()->font.lfItalic, 1);
  EXPECT_EQ(Document()->ignoreLineBreaks, 1);
  // The screen on display holds the place.
  PageMapEntry shown;
  PageMapEntry next;
  ASSERT_TRUE(Document()->ReadEntry(Document()->currentPage, shown));
  ASSERT_TRUE(Document()->ReadEntry(Document()->currentPage + 1, next));
  EXPECT_LE(shown.page, place);
  EXPECT_GT(next.page, place);
}

}  // namespace
