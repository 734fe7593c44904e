#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "document/FormatPdf.h"
#include "document/FormatTxt.h"
#include "document/SourceFixture.h"
#include "support/PdfWriter.h"

namespace {

class SourceWorkerTest : public SourceTest {
 protected:
  // Pumps until `done` holds, checking on the way that a complete pagination always has its
  // screen count.
  bool PumpCheckingScreenCount(CFormat_General& source, const std::function<bool()>& done) {
    return headless::PumpUntil(
        [&] {
          if (source.paginationStatus.load() == kPaginationComplete && source.workerState.load() == kWorkerIdle) {
            EXPECT_EQ(source.pageCount.load(), source.EntryCount() - 1);
          }
          return done();
        },
        std::chrono::seconds(60));
  }

  // Waits for a change that posts nothing, such as a worker's state, pumping on the way when asked.
  static bool WaitUntil(const std::function<bool()>& done, bool pump) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      if (pump) headless::PumpUntilIdle();
      std::this_thread::yield();
    }
    return true;
  }
};

// Every restart stops the running worker before the next one starts; each worker posts one done
// message, and the last worker's map is whole.
TEST_F(SourceWorkerTest, RestartsWhileAWorkerRunsLeaveOneWorkerAndAWholeMap) {
  std::string text;
  for (int i = 0; i < 400; ++i)
    text += "A line of the long text, number " + std::to_string(i) + ", and some more words.\n";
  const auto textPath = WriteFile("book.txt", text);
  const std::vector<PdfPage> pages = GeneratePages(8, 30, 4);
  const auto pdfPath = Folder() / "book.pdf";
  PdfWriter writer;
  ASSERT_TRUE(writer.AddPages(pages));
  ASSERT_TRUE(writer.Write(pdfPath));

  struct Format {
    const char* name;
    std::function<std::unique_ptr<CFormat_General>()> open;
    std::string expected;
  };
  const Format formats[] = {
      {"plain text",
       [&]() -> std::unique_ptr<CFormat_General> {
         auto source = std::make_unique<CFormat_TXT>(View());
         source->useCacheFile = false;
         EXPECT_EQ(source->Open(CMyString(textPath.c_str())), 0);
         return source;
       },
       text},
      {"PDF",
       [&]() -> std::unique_ptr<CFormat_General> {
         auto source = std::make_unique<CFormat_PDF>(pdfPath.c_str(), View(), CMyString(), CMyString(), false);
         source->useCacheFile = false;
         return source;
       },
       PopplerText(pages)},
      // Every restart stops all the extractors of the worker before it.
      {"PDF with three extractors",
       [&]() -> std::unique_ptr<CFormat_General> {
         auto source = std::make_unique<CFormat_PDF>(pdfPath.c_str(), View(), CMyString(), CMyString(), false);
         source->useCacheFile = false;
         source->extractors = 3;
         return source;
       },
       PopplerText(pages)},
  };
  constexpr int kRestarts = 24;
  for (const Format& format : formats) {
    SCOPED_TRACE(format.name);
    const int doneBefore = DoneMessages();
    auto source = format.open();
    Attach(source.get());
    for (int i = 0; i < kRestarts; ++i) {
      switch (i % 4) {
        case 0:
          source->StartPagination();
          break;
        case 1:
          source->SetIgnoreLineBreaks(source->ignoreLineBreaks ? 0 : 1);
          break;
        case 2:
          source->ToggleShowPage();
          break;
        default:
          source->SetFont(MakeFont(i % 8 == 3 ? u"DejaVu Sans" : u"DejaVu Serif", i % 8 == 3 ? -14 : -20));
          break;
      }
    }
    ASSERT_TRUE(PumpCheckingScreenCount(*source, [&] { return DoneMessages() - doneBefore == kRestarts + 1; }));
    ASSERT_TRUE(WaitForPagination());
    ASSERT_EQ(source->paginationStatus.load(), kPaginationComplete);
    EXPECT_EQ(source->pageCount.load(), source->EntryCount() - 1);
    EXPECT_EQ(ReadAllScreens().text, format.expected);
  }
}

// A pagination that starts after its window has gone cannot measure a line: it ends cancelled, and
// the source, when it goes, writes no cache file from it.
TEST_F(SourceWorkerTest, PaginationWithoutItsWindowEndsCancelledAndItsMapIsNeverSaved) {
  std::string text;
  for (int i = 0; i < 400; ++i)
    text += "A line of the long text, number " + std::to_string(i) + ", and some more words.\n";
  const auto textPath = WriteFile("book.txt", text);
  const auto pdfPath = Folder() / "book.pdf";
  PdfWriter writer;
  ASSERT_TRUE(writer.AddPages(GeneratePages(4, 30, 4)));
  ASSERT_TRUE(writer.Write(pdfPath));
  const std::filesystem::path documents[] = {textPath, pdfPath, pdfPath};
  for (std::size_t d = 0; d < std::size(documents); ++d) {
    const std::filesystem::path& document = documents[d];
    // The PDF document again with three extractors: a failed measurement stops them all.
    const int extractors = d == 2 ? 3 : 0;
    SCOPED_TRACE(::testing::Message() << document.filename().string() << ", extractors " << extractors);
    const std::filesystem::path cache = document.string() + ".fpc";
    std::unique_ptr<CFormat_General> source;
    if (document == textPath) {
      source = std::make_unique<CFormat_TXT>(View());
      source->useCacheFile = false;
      ASSERT_EQ(source->Open(CMyString(document.c_str())), 0);
    } else {
      auto pdf = std::make_unique<CFormat_PDF>(document.c_str(), View(), CMyString(), CMyString(), false);
      pdf->extractors = extractors;
      source = std::move(pdf);
    }
    Attach(source.get());
    ASSERT_TRUE(WaitForPagination());
    ASSERT_EQ(source->paginationStatus.load(), kPaginationComplete);

    source->useCacheFile = true;
    ASSERT_TRUE(DestroyWindow(View()));
    source->ToggleShowPage();
    ASSERT_TRUE(WaitUntil([&] { return source->workerState.load() == kWorkerFinished; }, false));
    EXPECT_EQ(source->paginationStatus.load(), kPaginationCancelled);
    source.reset();
    // At most the reading place is kept, never the map of a pagination that did not end.
    if (std::filesystem::exists(cache)) {
      CacheFileFields fields;
      CCacheOfPos map;
      std::int32_t version = 0;
      const DocumentKind kind = document == textPath ? DocumentKind::Text : DocumentKind::Pdf;
      const std::int32_t newest = kind == DocumentKind::Pdf ? kCacheVersionPdfPlace : kCacheVersionTextPlace;
      ASSERT_EQ(ReadCacheFile(cache.u16string().c_str(), kind, newest, fields, map, version), 0);
      EXPECT_TRUE(IsPlaceVersion(version));
      std::filesystem::remove(cache);
    }
    RestartDevice(CodePage::Utf8);
  }
}

// The worker reads its document through a named pipe whose writing end the test holds, so the
// test decides when a worker may go on: a worker's read of a chunk waits until the test has
// written the chunk's bytes.
TEST_F(SourceWorkerTest, LateDoneMessageLeavesTheRunningWorkerAlone) {
  const auto pipe = Folder() / "pipe.txt";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const int writer = open(pipe.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  std::string chunk;
  while (chunk.size() < 8191) chunk += "A line of text.\n";
  chunk.resize(8191);
  auto writeChunk = [&] { return write(writer, chunk.data(), chunk.size()) == static_cast<ssize_t>(chunk.size()); };

  CFormat_TXT source(View());
  source.useCacheFile = false;
  Attach(&source);
  ASSERT_EQ(source.Open(CMyString(pipe.c_str())), 0);
  auto running = [&] { return source.workerState.load() == kWorkerRunning; };
  auto untouched = [&] {
    EXPECT_EQ(source.workerState.load(), kWorkerRunning);
    EXPECT_EQ(source.workerRequest.load(), kRequestNone);
    EXPECT_EQ(source.paginationStatus.load(), kPaginationInProgress);
  };
  ASSERT_TRUE(WaitUntil(running, true));

  // A done message while the first worker waits for its chunk.
  PostMessageW(View(), WM_PAGINATION_DONE, 0, 0);
  headless::PumpUntilIdle();
  EXPECT_EQ(DoneMessages(), 1);
  untouched();

  // The first worker takes its chunk and ends; its done message waits in the queue while the
  // restart closes it and starts a second worker, which waits for another chunk.
  ASSERT_TRUE(writeChunk());
  ASSERT_TRUE(WaitUntil([&] { return source.workerState.load() == kWorkerFinished; }, false));
  ASSERT_EQ(source.StartPagination(), 0);
  ASSERT_TRUE(WaitUntil([&] { return DoneMessages() == 2 && running(); }, true));
  untouched();
  PostMessageW(View(), WM_PAGINATION_DONE, 0, 0);
  headless::PumpUntilIdle();
  EXPECT_EQ(DoneMessages(), 3);
  untouched();

  ASSERT_TRUE(writeChunk());
  ASSERT_TRUE(WaitForPagination());
  EXPECT_EQ(source.paginationStatus.load(), kPaginationComplete);
  EXPECT_EQ(DoneMessages(), 4);
  close(writer);
}

// The view waits for a screen: the worker posts WM_SCREEN_AVAILABLE for it as soon as it maps the
// screen's end, before it ends; a screen that is never mapped gets no notice, only the done
// message; a screen already mapped is said at once and gets none. The worker reads its document
// through a named pipe, so it maps nothing before the test writes the text.
TEST_F(SourceWorkerTest, WorkerPostsTheNoticeOfTheScreenAwaitedOnceItIsMapped) {
  std::string chunk;
  while (chunk.size() < 8191) chunk += "A line of text.\n";
  chunk.resize(8191);
  struct NoticeCase {
    const char* name;
    int awaited;
    bool noticed;
  };
  const NoticeCase cases[] = {
      {"the first screen", 0, true}, {"a later screen", 3, true}, {"beyond the end", 100000, false}};
  for (const NoticeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pipe = Folder() / (std::string("pipe-") + std::to_string(c.awaited) + ".txt");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const int writer = open(pipe.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    const std::size_t before = SourceMessages().size();

    CFormat_TXT source(View());
    source.useCacheFile = false;
    Attach(&source);
    ASSERT_EQ(source.Open(CMyString(pipe.c_str())), 0);
    ASSERT_TRUE(WaitUntil([&] { return source.workerState.load() == kWorkerRunning; }, true));
    EXPECT_FALSE(source.NotifyWhenAvailable(c.awaited)) << "nothing is mapped before the text comes";
    ASSERT_EQ(write(writer, chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
    ASSERT_TRUE(WaitForPagination());
    close(writer);
    ASSERT_EQ(source.paginationStatus.load(), kPaginationComplete);
    ASSERT_GT(source.pageCount.load(), 3);

    const std::vector<std::pair<UINT, WPARAM>> messages(SourceMessages().begin() + static_cast<std::ptrdiff_t>(before),
                                                        SourceMessages().end());
    std::vector<std::pair<UINT, WPARAM>> expected;
    if (c.noticed) expected.emplace_back(WM_SCREEN_AVAILABLE, static_cast<WPARAM>(c.awaited));
    expected.emplace_back(WM_PAGINATION_DONE, 0);
    EXPECT_EQ(messages, expected);

    // Mapped already: said at once, nothing posted.
    EXPECT_TRUE(source.NotifyWhenAvailable(1));
    headless::PumpUntilIdle();
    EXPECT_EQ(SourceMessages().size(), before + expected.size());
    Attach(nullptr);
  }
}

}  // namespace
