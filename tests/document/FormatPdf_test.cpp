#include <gtest/gtest.h>

#include "document/FormatPdf.h"
#include "document/SourceFixture.h"
#include "support/PdfWriter.h"

namespace {

class FormatPdfTest : public SourceTest {
 protected:
  std::filesystem::path WritePdf(const std::string& name, const std::vector<PdfPage>& pages) {
    PdfWriter writer;
    EXPECT_TRUE(writer.AddPages(pages));
    const auto path = Folder() / name;
    EXPECT_TRUE(writer.Write(path));
    return path;
  }
};

TEST_F(FormatPdfTest, EveryScreenLaysOutWithinItsLinesAndTheScreensGiveBackTheText) {
  const std::vector<PdfPage> pages = GeneratePages(12, 30, 7);
  const auto path = WritePdf("book.pdf", pages);
  for (int ignore : {1, 0}) {
    CFormat_PDF source(path.c_str(), View(), CMyString(), CMyString(), false);
    source.useCacheFile = false;
    Attach(&source);
    ASSERT_EQ(source.openStatus, 0);
    if (ignore == 0) source.SetIgnoreLineBreaks(0);
    ASSERT_TRUE(WaitForPagination());
    ASSERT_EQ(source.paginationStatus.load(), kPaginationComplete);
    ASSERT_GT(source.pageCount.load(), 12);

    std::string joined;
    for (int i = 0; i < source.pageCount.load(); ++i) {
      joined += ScreenBytes(i);
      const Layout layout = LayOut(i);
      EXPECT_LE(layout.lines, source.linesPerScreen) << "screen " << i;
      EXPECT_EQ(layout.consumed, layout.length) << "screen " << i;
    }
    EXPECT_EQ(joined, PopplerText(pages));
  }
}

}  // namespace
