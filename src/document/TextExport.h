// Saving a document's text to a file the user named. The text goes to a new temporary file in
// the target's folder, which is synced and renamed over the target: a kill, a full disk or a
// failed write leaves the old file whole, and the temporary file is removed on failure.
#pragma once

#include <string>
#include <string_view>

#include "platform/FileDescriptor.h"

// The outcome of a save: status 0 or a SourceStatus; reason is the system's words for a failure.
struct ExportResult {
  int status = 0;
  std::string reason;

  bool Ok() const { return status == 0; }
};

class TextExportFile {
 public:
  // Creates the temporary file beside `target` (a UTF-8 path; a link is followed to its file). A
  // target that exists and is not a regular file is refused: a device or pipe is never replaced.
  explicit TextExportFile(std::string target);
  ~TextExportFile();
  TextExportFile(const TextExportFile&) = delete;
  TextExportFile& operator=(const TextExportFile&) = delete;

  // False once a write failed; later writes do nothing.
  bool Write(std::string_view bytes);
  // Syncs the text and renames it over the target; the folder is synced after. The first failure
  // (of creating, writing or committing) is the result.
  ExportResult Commit();

 private:
  void Fail(int status, std::string reason);

  std::string target_;
  std::string temporary_;
  UniqueFd file_;
  ExportResult result_;
  bool committed_ = false;
};

// Saves the plain text at `source` (UTF-8 path), read in `encoding` (TextEncoding.h), as UTF-8 at
// `target`: a UTF-8 text is copied byte for byte, another is decoded and written without its
// byte-order mark.
ExportResult ExportTextAsUtf8(const std::string& source, const std::string& encoding, const std::string& target);
