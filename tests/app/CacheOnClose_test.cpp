#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "AppFixture.h"

namespace {

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using CacheOnCloseTest = AppTest;

// Closing the viewer, or opening another document, at any moment of a pagination (also right after
// "Show Page" restarted it) leaves either no cache file or the one a complete pagination writes.
TEST_F(CacheOnCloseTest, LeavingDuringPaginationSavesACompleteMapOrNone) {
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
        if (std::filesystem::exists(cache)) {
          EXPECT_EQ(ReadWhole(cache), complete);
        }
      }
    }
  }
}

}  // namespace
