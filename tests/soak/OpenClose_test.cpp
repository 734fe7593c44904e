// Many documents opened in one viewer, as a long session opens them: memory and file descriptors
// stay flat once the first documents have warmed the process up, and closing every document leaves
// no thread behind. Prints its figures; a long test of its own (label "soak").
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AppFixture.h"
#include "support/PdfWriter.h"

namespace {

namespace fs = std::filesystem;

struct Resources {
  long long rssKiB = 0;
  int descriptors = 0;
  int threads = 0;
};

int EntriesIn(const char* folder) {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  return count;
}

Resources Measure() {
  Resources now;
  long long pages = 0;
  long long resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%lld %lld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  now.rssKiB = resident * (sysconf(_SC_PAGESIZE) / 1024);
  // The iterator's own descriptor is counted too, the same each time.
  now.descriptors = EntriesIn("/proc/self/fd");
  now.threads = EntriesIn("/proc/self/task");
  return now;
}

void Print(int opened, const Resources& r) {
  std::printf("%5d documents opened: RSS %7lld KiB, %3d file descriptors, %2d threads\n", opened, r.rssKiB,
              r.descriptors, r.threads);
  std::fflush(stdout);
}

class OpenCloseTest : public AppTest {
 protected:
  // A text, a PDF and a damaged PDF: both sources, their workers, their cache files and a
  // refusal.
  std::vector<fs::path> Documents() {
    PdfWriter writer;
    EXPECT_TRUE(writer.AddPages(GeneratePages(6, 36)));
    EXPECT_TRUE(writer.Write(Files() / "book.pdf"));
    return {WriteBook("book.txt", 600), Files() / "book.pdf", WriteText("damaged.pdf", "%PDF-1.4\nno more\n"),
            WriteBook("short.txt", 20)};
  }
  // Opens document `index` of the cycle: every other time without its cache file, so pagination
  // runs as often as a cache file is read. Counts the documents that opened.
  void Open(const std::vector<fs::path>& documents, int index) {
    const auto position = static_cast<std::size_t>(index);
    const fs::path& document = documents[position % documents.size()];
    if ((position / documents.size()) % 2 == 0) fs::remove(document.string() + ".fpc");
    App().LoadDocument(CMyString(document.c_str()));
    if (Document() != nullptr) {
      ++opened_;
      ASSERT_TRUE(WaitForPagination());
      Command(IDM_NEXT_PAGE);
    }
  }

  int opened_ = 0;
};

TEST_F(OpenCloseTest, AThousandOpensKeepMemoryAndDescriptorsFlat) {
  constexpr int kOpens = 1000;
  constexpr int kWarmUp = 100;
  const std::vector<fs::path> documents = Documents();
  ASSERT_TRUE(Start(documents.front()));
  Resources warm;
  Resources peak;
  for (int i = 1; i <= kOpens; ++i) {
    Open(documents, i);
    if (HasFatalFailure()) return;
    MessageBoxes().clear();
    if (i % 100 != 0) continue;
    const Resources now = Measure();
    Print(i, now);
    if (i == kWarmUp) warm = now;
    if (i > kWarmUp) {
      peak.rssKiB = std::max(peak.rssKiB, now.rssKiB);
      peak.descriptors = std::max(peak.descriptors, now.descriptors);
    }
  }
  EXPECT_EQ(opened_, kOpens / 4 * 3) << "every document but the damaged one opens";
  // Nine hundred opens after the warm-up: a leak of one descriptor per open, or of a few KiB, shows.
  EXPECT_LE(peak.descriptors, warm.descriptors);
  EXPECT_LE(peak.rssKiB, warm.rssKiB + 8 * 1024);
}

TEST_F(OpenCloseTest, ClosingAHundredDocumentsLeavesNoThreadRunning) {
  const std::vector<fs::path> documents = Documents();
  // The threads counted first are those of a viewer that has opened and closed a document (a
  // sanitizer's runtime starts a thread of its own with the first thread it sees).
  ASSERT_TRUE(Start(documents.front()));
  ASSERT_TRUE(WaitForPagination());
  App().CloseDocument();
  headless::PumpUntilIdle();
  const Resources before = Measure();
  for (int i = 1; i <= 100; ++i) {
    Open(documents, i);
    if (HasFatalFailure()) return;
  }
  Print(100, Measure());
  App().CloseDocument();
  headless::PumpUntilIdle();
  const Resources after = Measure();
  Print(100, after);
  EXPECT_EQ(after.threads, before.threads) << "threads of the viewer outlive its documents";
  EXPECT_EQ(after.descriptors, before.descriptors);
}

}  // namespace
