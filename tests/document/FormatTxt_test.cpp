#include <gtest/gtest.h>

#include "document/FormatTxt.h"
#include "document/SourceFixture.h"

namespace {

std::string Paragraphs(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "Paragraph " + std::to_string(i) + " tells of a reader who kept turning the pages of a long book, ";
    text += "line after line, until the candle burned down.\r\n";
  }
  return text;
}

class FormatTxtTest : public SourceTest {};

TEST_F(FormatTxtTest, EveryScreenLaysOutWithinItsLinesAndTheScreensGiveBackTheText) {
  const std::string text = Paragraphs(200);
  const auto path = WriteFile("book.txt", text);
  CFormat_TXT source(View());
  source.useCacheFile = false;
  Attach(&source);
  ASSERT_EQ(source.Open(CMyString(path.c_str())), 0);
  ASSERT_TRUE(WaitForPagination());
  ASSERT_EQ(source.paginationStatus.load(), kPaginationComplete);
  ASSERT_GT(source.pageCount.load(), 3);

  std::string joined;
  for (int i = 0; i < source.pageCount.load(); ++i) {
    joined += ScreenBytes(i);
    const Layout layout = LayOut(i);
    EXPECT_LE(layout.lines, source.linesPerScreen) << "screen " << i;
    EXPECT_EQ(layout.consumed, layout.length) << "screen " << i;
  }
  EXPECT_EQ(joined, text);
}

}  // namespace
