// How the file dialogs split a path and write a file's size and times for the user.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/types.h"

struct PathParts {
  std::u16string drive;      // up to and including a colon that comes before any separator
  std::u16string folder;     // after the drive, up to and including the last '/' or '\'
  std::u16string name;       // up to the last dot, unless that dot begins the name
  std::u16string extension;  // after that dot, without it; empty when there is none
};
PathParts SplitPath(std::u16string_view path);

// What the dialogs call the type of a file with `extension` (without its dot, any case): "Adobe
// PDF (*.PDF)", "Text (*.txt)", else "HTM File (*.htm)" after the extension, or "File" without one.
std::u16string FileTypeDescription(std::u16string_view extension);

// "1023 B", "1.0 KB", "1.00 MB", "1.000 GB", "1.0000 TB": each unit while the number is below 1024.
std::u16string FormatFileSize(std::uint64_t bytes);

// The local date and time of `time` in the user's locale, separated by a space. When the time
// cannot be made local, the date is left out and the time reads as midnight.
std::u16string FormatFileTime(const FILETIME& time);
