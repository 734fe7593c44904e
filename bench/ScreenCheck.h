// Checks a paginated document screen by screen: each screen lays out within the lines of a screen
// and uses all of its text, and the screens' narrow texts put together give back the document text.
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
