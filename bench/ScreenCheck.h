// Checks a paginated document screen by screen: each screen lays out within the lines of a screen,
// uses all of its text and shows a line (unless it is the one screen of an empty document); the
// screens' narrow texts put together give back the document text; and the laid-out lines put
// together show all of that text except what the reading options mean to leave out (line ends,
// and with "Ignore Line Breaks" empty lines and whole lines of one or two characters).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "document/FormatGeneral.h"

struct ScreenCheckResult {
  bool ok = true;
  int screen = 0;      // the first screen that failed
  std::string reason;  // one word or a few, with numbers: "consumed=12_of_40"
};

// `documentText` is a file holding the text the screens must give back.
ScreenCheckResult CheckScreens(CFormat_General& source, HWND view, const std::filesystem::path& documentText);

// The file holding the text that the screens of `source` must give back: the document itself for
// plain text, the exported text of every page, written into `folder`, for a PDF document. Nullopt
// when the export fails.
std::optional<std::filesystem::path> DocumentTextFile(CFormat_General& source, const std::filesystem::path& document,
                                                      bool isPdf, const std::filesystem::path& folder);
