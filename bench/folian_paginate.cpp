// folian-paginate: paginates one document on a headless device as the viewer would and prints the
// number of screens, the time to the first screen and the time to the end of pagination; with
// --verify it also checks every screen against the layout and the document text.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "PaginationSession.h"
#include "ScreenCheck.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitPaginationFailed = 1;
constexpr int kExitVerifyFailed = 2;

struct Arguments {
  std::string device = std::string(DefaultDeviceProfile().name);
  CodePage codePage = CodePage::Utf8;
  int ignoreLineBreaks = 0;
  bool ignoreLineBreaksGiven = false;
  bool verify = false;
  int extractors = 0;
  bool extractorsGiven = false;
  std::string file;
};

int Verify(PaginationSession& session, const std::filesystem::path& file) {
  CFormat_General& source = *session.Source();
  const std::optional<std::filesystem::path> text = DocumentTextFile(source, file, IsPdfPath(file), session.Scratch());
  if (!text) {
    std::printf("verify=failed screen=0 reason=export_failed\n");
    return kExitVerifyFailed;
  }
  const ScreenCheckResult result = CheckScreens(source, session.View(), *text);
  if (!result.ok) {
    std::printf("verify=failed screen=%d reason=%s\n", result.screen, result.reason.c_str());
    return kExitVerifyFailed;
  }
  std::printf("verify=ok\n");
  return kExitOk;
}

int Run(const Arguments& arguments) {
  const DeviceProfile* profile = FindDeviceProfile(arguments.device);
  PaginationSession session(*profile, arguments.codePage);
  std::optional<bool> ignoreLineBreaks;
  if (arguments.ignoreLineBreaksGiven) ignoreLineBreaks = arguments.ignoreLineBreaks != 0;
  const std::filesystem::path file = arguments.file;
  std::optional<int> extractors;
  if (arguments.extractorsGiven) extractors = arguments.extractors;
  const PaginationOutcome outcome = session.Paginate(file, ignoreLineBreaks, extractors);
  if (!outcome.ok) {
    std::fprintf(stderr, "folian-paginate: %s: %s\n", arguments.file.c_str(), outcome.error.c_str());
    return kExitPaginationFailed;
  }
  std::printf("screens=%d first_ms=%.2f total_ms=%.2f\n", outcome.screens, outcome.firstScreenMs, outcome.totalMs);
  std::fflush(stdout);
  return arguments.verify ? Verify(session, file) : kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Paginates a document on a headless device as the viewer does and prints\n"
      "screens=N first_ms=F total_ms=T (and verify=ok or verify=failed screen=K reason=R).",
      "folian-paginate"};
  Arguments arguments;
  app.add_option("--device", arguments.device, "device profile")
      ->check(CLI::IsMember({"smartphone", "smartphone-classic", "pocketpc"}))
      ->capture_default_str();
  const std::map<std::string, CodePage> codePages{
      {"65001", CodePage::Utf8}, {"utf-8", CodePage::Utf8}, {"1252", CodePage::Windows1252}};
  app.add_option("--codepage", arguments.codePage, "ANSI code page: 65001 (utf-8) or 1252")
      ->transform(CLI::CheckedTransformer(codePages, CLI::ignore_case))
      ->option_text("65001|utf-8|1252");
  CLI::Option* ignore = app.add_option("--ignore-line-breaks", arguments.ignoreLineBreaks,
                                       "set the Ignore Line Breaks option after opening")
                            ->check(CLI::IsMember({0, 1}));
  CLI::Option* extractors = app.add_option("--extractors", arguments.extractors,
                                           "threads that extract a PDF's text: 0 one per core (the default), 1 the "
                                           "worker alone; set after opening, which restarts pagination")
                                ->check(CLI::Range(0, 256));
  app.add_flag("--verify", arguments.verify,
               "check that every screen lays out within its lines and the screens give back the text");
  app.add_option("FILE", arguments.file, "a .pdf document or a plain-text file")->required();
  CLI11_PARSE(app, argc, argv);
  arguments.ignoreLineBreaksGiven = ignore->count() > 0;
  arguments.extractorsGiven = extractors->count() > 0;
  return Run(arguments);
}
