// What the file system says of a path given as a document, before any source reads it: a folder,
// a pipe, a socket or a device is no document (reading one could wait for ever or never end),
// and a text's positions are 32-bit, so a text of 2 GiB or more cannot be shown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The largest plain text a source opens: every byte position fits in 32 bits, signed.
inline constexpr std::int64_t kMaxTextBytes = 0x7FFFFFFF;

enum class DocumentFileKind {
  Regular,
  Missing,  // not found, or not reachable: the sources say so in their own words
  Folder,
  Pipe,
  Socket,
  Device,
};

// A path as the system takes it: UTF-8, whatever the device's ANSI code page; none for an empty
// path or one that does not convert.
std::optional<std::string> NativeOf(std::u16string_view wide);

// The kind of the file at a narrow path (ANSI code page), links followed.
DocumentFileKind CheckDocumentFile(const char* documentPath);

// Why the system cannot open the file at a narrow path for reading (its words, as strerror gives
// them), or empty when it can.
std::string FileSystemReason(const char* documentPath);

// `message` (a source's or the viewer's words) followed by the document's path on a line of its own.
std::u16string WithPath(std::u16string_view message, const char* documentPath);

// The message that refuses a file of `kind` as a document: "Can't open the file" and why, as the
// plain-text source words its own; null for a regular or missing file.
const char16_t* RefusalMessage(DocumentFileKind kind);

// The message that refuses a plain text of more than kMaxTextBytes.
inline constexpr const char16_t kTextTooLargeMessage[] =
    u"Can't open the file\r\nA text document must be smaller than 2 GiB.";
