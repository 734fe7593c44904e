// The PDF fixtures, read back with Poppler the way the PDF source reads documents.
#include <Error.h>
#include <ErrorCodes.h>
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <Page.h>
#include <TextOutputDev.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/DeviceFixture.h"
#include "support/PdfWriter.h"

namespace {

// Guards popplerMessages, because Poppler can report errors from any thread that renders, such as
// the two extraction threads below.
std::mutex messagesMutex;
std::vector<std::string> popplerMessages;

// Poppler's error callback; it stores each message so a test can require no messages, or at least
// one.
void CollectMessage(ErrorCategory, Goffset, const char* message) {
  std::lock_guard lock(messagesMutex);
  popplerMessages.emplace_back(message);
}

// Returns and empties the collected messages under the lock; SetUp calls it so each test sees only
// its own messages.
std::vector<std::string> TakeMessages() {
  std::lock_guard lock(messagesMutex);
  return std::exchange(popplerMessages, {});
}

// Creates Poppler's globalParams once for the whole run. It sets UTF-8 output so extracted text
// compares directly with PopplerText, and installs the message collector.
class PopplerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    globalParams = std::make_unique<GlobalParams>();
    globalParams->setTextEncoding("UTF-8");
    setErrorCallback(&CollectMessage);
  }
  void TearDown() override { globalParams.reset(); }
};
// Registered during static initialisation, so the environment exists before any test runs; gtest
// takes ownership of the pointer, and the variable exists only for that side effect.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new PopplerEnvironment);

using Password = std::optional<std::string>;

// An absent password passes an empty optional, which is not the same as an empty string. The
// document is returned even when opening fails, so callers check isOk and getErrorCode.
std::unique_ptr<PDFDoc> Open(const std::filesystem::path& path, const Password& owner = {}, const Password& user = {}) {
  std::optional<GooString> ownerText;
  std::optional<GooString> userText;
  if (owner) ownerText.emplace(*owner);
  if (user) userText.emplace(*user);
  return std::make_unique<PDFDoc>(std::make_unique<GooString>(path.c_str()), ownerText, userText);
}

// Output sink for TextOutputDev; stream is the std::string that Extract passes in.
void AppendText(void* stream, const char* text, int length) { static_cast<std::string*>(stream)->append(text, length); }

// Pages are 1-based and first..last is inclusive, as ExtractAll's 1..getNumPages shows; rendering
// at 72 dpi with no rotation matches how the PDF source reads documents.
std::string Extract(PDFDoc& doc, int first, int last) {
  std::string text;
  TextOutputDev device(&AppendText, &text, false, 0, false);
  EXPECT_TRUE(device.isOk());
  doc.displayPages(&device, first, last, 72, 72, 0, true, false, false);
  return text;
}

std::string ExtractAll(PDFDoc& doc) { return Extract(doc, 1, doc.getNumPages()); }

class PdfFixtureTest : public ::testing::Test {
 protected:
  // Checks that the environment has set the encoding, then drops messages left by earlier tests.
  void SetUp() override {
    ASSERT_NE(globalParams->getTextEncoding(), nullptr);
    TakeMessages();
  }
  std::filesystem::path Path(const std::string& name) const { return dir_.Path() / name; }

  // Writes pages in Helvetica and returns the path.
  std::filesystem::path WritePages(const std::string& name, const std::vector<PdfPage>& pages) {
    PdfWriter writer;
    EXPECT_TRUE(writer.AddPages(pages));
    EXPECT_TRUE(writer.Write(Path(name)));
    return Path(name);
  }

 private:
  TempDir dir_;
};

struct RoundTripCase {
  const char* name;
  PdfFont font;
  std::vector<PdfPage> pages;
};

TEST_F(PdfFixtureTest, PopplerReadsBackEveryPageAndLine) {
  const RoundTripCase cases[] = {
      {"two pages", PdfFont::Helvetica, {{"line 1", "line 2"}, {"page two"}}},
      {"escaped delimiters", PdfFont::Helvetica, {{"(paren) back\\slash (", ") \\( \\"}}},
      {"Windows-1252 letters and signs",
       PdfFont::TimesRoman,
       {{"caf\u00E9 \u20AC \u201Cquoted\u201D \u2013 dash", "\u00DF\u00FF\u0152\u2122\u2026\u00B7",
         "no\u00A0break soft\u00ADhyphen"}}},
      {"blocks and short lines",
       PdfFont::Courier,
       {{"", "First block", "", "still first", "", "", "Second block", "7", "x", "", ""}}},
      {"spaces", PdfFont::Helvetica, {{"  leading,  double   and trailing  "}}},
      {"page without text between", PdfFont::Helvetica, {{"before"}, {}, {"", ""}, {"after"}}},
  };
  // Every case overwrites the same round.pdf.
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.name);
    PdfWriter writer;
    // The parentheses in the title exercise string escaping; é must be stored as one Windows-1252
    // byte.
    writer.SetFont(c.font).SetTitle("Caf\u00E9 (draft)");
    ASSERT_TRUE(writer.AddPages(c.pages));
    ASSERT_TRUE(writer.Write(Path("round.pdf")));
    // qpdf checks the structure that Poppler would silently mend: offsets, lengths, trailer.
    EXPECT_EQ(RunProgram({"qpdf", "--check", Path("round.pdf").string()}), 0);

    std::unique_ptr<PDFDoc> doc = Open(Path("round.pdf"));
    ASSERT_TRUE(doc->isOk());
    ASSERT_EQ(doc->getNumPages(), static_cast<int>(c.pages.size()));
    EXPECT_EQ(ExtractAll(*doc), PopplerText(c.pages));
    std::string byPage;
    // Page-by-page extraction, joined together, must equal whole-document extraction, so each
    // page's text ends with its own form feed and nothing is shared across pages.
    for (int page = 1; page <= doc->getNumPages(); ++page) byPage += Extract(*doc, page, page);
    EXPECT_EQ(byPage, PopplerText(c.pages));
    std::unique_ptr<GooString> title = doc->getDocInfoTitle();
    ASSERT_NE(title, nullptr);
    // getDocInfoTitle gives back the stored bytes without conversion, so é comes back as the
    // single byte E9, not as UTF-8.
    EXPECT_EQ(title->toStr(), "Caf\xE9 (draft)");
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
  }
}

TEST_F(PdfFixtureTest, PageSizeAndFontSizeAreTheOnesSet) {
  const std::vector<PdfPage> pages = GeneratePages(2, 50, 3);
  PdfWriter writer;
  writer.SetPageSize(kPdfLetter).SetFontSize(10, 12).SetMargin(54);
  ASSERT_TRUE(writer.AddPages(pages));
  ASSERT_TRUE(writer.Write(Path("letter.pdf")));
  std::unique_ptr<PDFDoc> doc = Open(Path("letter.pdf"));
  ASSERT_TRUE(doc->isOk());
  for (int page = 1; page <= 2; ++page) {
    // Media sizes are in points; 612 × 792 is US Letter.
    EXPECT_DOUBLE_EQ(doc->getPageMediaWidth(page), 612);
    EXPECT_DOUBLE_EQ(doc->getPageMediaHeight(page), 792);
  }
  EXPECT_EQ(ExtractAll(*doc), PopplerText(pages));
}

TEST_F(PdfFixtureTest, TextHasLineBlockAndPageEnds) {
  const std::vector<PdfPage> pages = {{"one", "two", "", "", "three"}, {}, {"7"}};
  // Two empty lines together collapse into one blank line, each page ends with a blank line and a
  // form feed, and the empty second page yields only "\f".
  const std::string expected = "one\ntwo\n\nthree\n\n\f\f7\n\n\f";
  EXPECT_EQ(PopplerText(pages), expected);
  std::unique_ptr<PDFDoc> doc = Open(WritePages("ends.pdf", pages));
  ASSERT_TRUE(doc->isOk());
  EXPECT_EQ(ExtractAll(*doc), expected);
}

// A page of a picture and no text, as a scan has: the file is sound, the picture is drawn, and the
// engine's text for the page is that of an empty page.
TEST_F(PdfFixtureTest, ImagePageHoldsAPictureAndNoText) {
  PdfWriter writer;
  ASSERT_TRUE(writer.AddPage({"before"}));
  writer.AddImagePage();
  ASSERT_TRUE(writer.AddPage({"after"}));
  writer.SetTitle("Scan");
  ASSERT_TRUE(writer.Write(Path("image.pdf")));
  EXPECT_EQ(RunProgram({"qpdf", "--check", Path("image.pdf").string()}), 0);
  std::unique_ptr<PDFDoc> doc = Open(Path("image.pdf"));
  ASSERT_TRUE(doc->isOk());
  ASSERT_EQ(doc->getNumPages(), 3);
  EXPECT_EQ(ExtractAll(*doc), PopplerText({{"before"}, {}, {"after"}}));
  // Page 2 is the image page; its resources must name an XObject Im1 whose stream has subtype
  // Image.
  Dict* resources = doc->getPage(2)->getResourceDict();
  ASSERT_NE(resources, nullptr);
  const Object pictures = resources->lookup("XObject");
  ASSERT_TRUE(pictures.isDict());
  const Object picture = pictures.dictLookup("Im1");
  ASSERT_TRUE(picture.isStream());
  EXPECT_TRUE(picture.streamGetDict()->lookup("Subtype").isName("Image"));
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
}

TEST_F(PdfFixtureTest, ZeroPagesMakeAValidEmptyDocument) {
  PdfWriter writer;
  // A writer with no pages still writes a file that qpdf accepts and Poppler opens with zero
  // pages.
  ASSERT_TRUE(writer.Write(Path("empty.pdf")));
  EXPECT_EQ(RunProgram({"qpdf", "--check", Path("empty.pdf").string()}), 0);
  std::unique_ptr<PDFDoc> doc = Open(Path("empty.pdf"));
  ASSERT_TRUE(doc->isOk());
  EXPECT_EQ(doc->getNumPages(), 0);
  EXPECT_EQ(PopplerText({}), "");
}

TEST(PdfWriterTest, RefusesTextOutsideWindows1252) {
  // Each line is refused: a character outside Windows-1252, a tab, a bell, U+0085, a stray 0xFF
  // byte and a cut UTF-8 sequence.
  const char* const lines[] = {"\u65E5\u672C",    "tab\there",       "bell\a",
                               "next line\u0085", "stray \xFF byte", "cut \xE2\x82"};
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    EXPECT_EQ(ToWinAnsi(line), std::nullopt);
    PdfWriter writer;
    ASSERT_TRUE(writer.AddPage({"fine"}));
    // A refused page is not added, and the writer then refuses to produce any bytes at all, even
    // for the page that was accepted before it.
    EXPECT_FALSE(writer.AddPage({"fine", line}));
    EXPECT_EQ(writer.PageCount(), 1);
    EXPECT_EQ(writer.Bytes(), std::nullopt);

    PdfWriter titled;
    titled.SetTitle(line);
    EXPECT_EQ(titled.Bytes(), std::nullopt);
  }
  TempDir dir;
  PdfWriter writer;
  writer.AddPage({"\u65E5"});
  // A refused write leaves no file behind.
  EXPECT_FALSE(writer.Write(dir.Path() / "refused.pdf"));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "refused.pdf"));
}

TEST_F(PdfFixtureTest, GeneratedPagesAreRepeatableAndFitThePage) {
  const std::vector<PdfPage> pages = GeneratePages(4, 36, 5);
  // The same arguments always give the same pages; changing the last argument gives different
  // pages.
  EXPECT_EQ(GeneratePages(4, 36, 5), pages);
  EXPECT_NE(GeneratePages(4, 36, 6), pages);
  ASSERT_EQ(pages.size(), 4u);
  for (const PdfPage& page : pages) {
    ASSERT_EQ(page.size(), 36u);
    for (const std::string& line : page) {
      EXPECT_FALSE(line.empty());
      EXPECT_LE(line.size(), static_cast<std::size_t>(kGeneratedLineMax));
      // Only printable ASCII, so every generated line passes ToWinAnsi.
      const auto printable = [](char c) { return c >= ' ' && c <= '~'; };
      EXPECT_TRUE(std::all_of(line.begin(), line.end(), printable)) << line;
    }
  }
  std::unique_ptr<PDFDoc> doc = Open(WritePages("generated.pdf", pages));
  ASSERT_TRUE(doc->isOk());
  EXPECT_EQ(ExtractAll(*doc), PopplerText(pages));
}

// One attempt to open the document: the owner and user passwords given, absent when nullopt, and
// whether it should open.
struct Attempt {
  Password owner;
  Password user;
  bool opens;
};
struct EncryptionCase {
  const char* name;
  std::string user;
  std::string owner;
  int bits;
  std::vector<Attempt> attempts;
};

// For user "user" and owner "owner" under AES-256, no password fails, either right password opens,
// and a password in the wrong role fails; a wrong owner password does not block the right user
// password. With an empty owner, the AES-256 copy opens with no password but the AES-128 copy does
// not.
TEST_F(PdfFixtureTest, EncryptedCopiesOpenOnlyWithTheRightPassword) {
  const std::vector<PdfPage> pages = {{"secret text"}, {"page two"}};
  const std::filesystem::path plain = WritePages("plain.pdf", pages);
  const EncryptionCase cases[] = {
      {"user and owner, AES-256",
       "user",
       "owner",
       256,
       {{{}, {}, false},
        {"owner", {}, true},
        {{}, "user", true},
        {{}, "owner", false},
        {"user", {}, false},
        {"wrong", "wrong", false},
        {"wrong", "user", true},
        {"owner", "wrong", true}}},
      {"user and owner, AES-128",
       "user",
       "owner",
       128,
       {{{}, {}, false}, {"owner", {}, true}, {{}, "user", true}, {"wrong", "wrong", false}}},
      {"owner only", "", "owner", 256, {{{}, {}, true}, {"owner", {}, true}}},
      {"user only, AES-256", "user", "", 256, {{{}, {}, true}, {{}, "user", true}}},
      {"user only, AES-128",
       "user",
       "",
       128,
       {{{}, {}, false}, {{}, "user", true}, {"user", {}, true}, {{}, "wrong", false}}},
  };
  for (const EncryptionCase& c : cases) {
    const std::filesystem::path locked = Path("locked.pdf");
    // Every case overwrites locked.pdf, made from the same plain file.
    ASSERT_TRUE(EncryptWithQpdf(plain, locked, c.user, c.owner, c.bits)) << c.name;
    for (const Attempt& a : c.attempts) {
      SCOPED_TRACE(std::string(c.name) + ", owner " + a.owner.value_or("none") + ", user " + a.user.value_or("none"));
      std::unique_ptr<PDFDoc> doc = Open(locked, a.owner, a.user);
      ASSERT_EQ(doc->isOk(), a.opens);
      if (a.opens) {
        EXPECT_EQ(ExtractAll(*doc), PopplerText(pages));
      } else {
        // A refused password sets errEncrypted, which is kept apart from the errDamaged that
        // broken files get.
        EXPECT_EQ(doc->getErrorCode(), errEncrypted);
      }
    }
  }
}

TEST_F(PdfFixtureTest, EncryptionFailsWithoutUsableInput) {
  const std::filesystem::path plain = WritePages("plain.pdf", {{"text"}});
  EXPECT_FALSE(EncryptWithQpdf(Path("missing.pdf"), Path("out.pdf"), "u", "o"));
  // A 40-bit key is refused, and neither failure leaves an output file.
  EXPECT_FALSE(EncryptWithQpdf(plain, Path("out.pdf"), "u", "o", 40));
  EXPECT_FALSE(std::filesystem::exists(Path("out.pdf")));
}

TEST_F(PdfFixtureTest, DamagedFilesDoNotOpen) {
  for (PdfDamage damage : {PdfDamage::Garbage, PdfDamage::Truncated, PdfDamage::NotPdf}) {
    SCOPED_TRACE(static_cast<int>(damage));
    ASSERT_TRUE(WriteDamagedPdf(Path("damaged.pdf"), damage));
    std::unique_ptr<PDFDoc> doc = Open(Path("damaged.pdf"));
    EXPECT_FALSE(doc->isOk());
    EXPECT_EQ(doc->getErrorCode(), errDamaged);
    // Each kind of damage must also produce at least one Poppler message.
    EXPECT_NE(TakeMessages(), std::vector<std::string>{});
  }
}

TEST_F(PdfFixtureTest, TwoThreadsWithTheirOwnDocumentsExtractTheSameText) {
  const std::vector<PdfPage> pages = GeneratePages(30, 36, 11);
  const std::filesystem::path path = WritePages("threads.pdf", pages);
  // texts[2] holds the priming run on this thread; only the two threads' results are checked.
  std::string texts[3];
  auto extract = [&path](std::string* out) {
    std::unique_ptr<PDFDoc> doc = Open(path);
    if (doc->isOk()) *out = ExtractAll(*doc);
  };
  // The engine makes its shared colour profile, unguarded, with the first page it renders; the
  // viewer renders once on its own thread before any worker starts, and so does this test.
  extract(&texts[2]);
  // Each thread opens its own PDFDoc, and both must read the same text as the writer's pages.
  std::thread first(extract, &texts[0]);
  std::thread second(extract, &texts[1]);
  first.join();
  second.join();
  EXPECT_EQ(texts[0], PopplerText(pages));
  EXPECT_EQ(texts[1], PopplerText(pages));
}

}  // namespace
