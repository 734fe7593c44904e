/*
 * Judges a document path through the file system before any source reads it: each function
 * converts the narrow path to wide text, then to UTF-8 through NativeOf, and asks stat or open.
 * CheckDocumentFile sorts the file by kind, RefusalMessage words the refusal for kinds that are no
 * document, and FileSystemReason gives the system's reason an open fails.
 */
#include "document/DocumentFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "layout/MyString.h"
#include "platform/codepage.h"

std::optional<std::string> NativeOf(std::u16string_view wide) {
  if (wide.empty()) return std::nullopt;
  const int length = static_cast<int>(wide.size());
  // The first call only measures, the second fills; with an explicit length no terminator is
  // counted, so u"é" gives size 2 and a string of exactly 2 bytes.
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::nullopt;
  std::string native(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, native.data(), size, nullptr, nullptr);
  return native;
}

DocumentFileKind CheckDocumentFile(const char* documentPath) {
  const std::optional<std::string> native = NativeOf(NarrowToWide(documentPath, -1));
  struct stat st;
  // A path that does not convert counts as missing, like one that stat cannot reach.
  if (!native || ::stat(native->c_str(), &st) != 0) return DocumentFileKind::Missing;
  if (S_ISREG(st.st_mode)) return DocumentFileKind::Regular;
  if (S_ISDIR(st.st_mode)) return DocumentFileKind::Folder;
  if (S_ISFIFO(st.st_mode)) return DocumentFileKind::Pipe;
  if (S_ISSOCK(st.st_mode)) return DocumentFileKind::Socket;
  // Whatever is neither regular, folder, pipe nor socket, such as a character or block device, is
  // refused as a device.
  return DocumentFileKind::Device;
}

std::string FileSystemReason(const char* documentPath) {
  const std::optional<std::string> native = NativeOf(NarrowToWide(documentPath, -1));
  // An unconvertible path gets the not-found wording, matching CheckDocumentFile's Missing.
  if (!native) return std::strerror(ENOENT);
  // O_NONBLOCK keeps the open from waiting on a pipe without a writer; the descriptor only proves
  // the file opens and is closed at once.
  const int file = ::open(native->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (file < 0) return std::strerror(errno);
  ::close(file);
  return {};
}

std::u16string WithPath(std::u16string_view message, const char* documentPath) {
  return std::u16string(message) + u"\r\n" + NarrowToWide(documentPath != nullptr ? documentPath : "", -1);
}

const char16_t* RefusalMessage(DocumentFileKind kind) {
  switch (kind) {
    case DocumentFileKind::Folder:
      return u"Can't open the file\r\nIt is a folder, not a document.";
    case DocumentFileKind::Pipe:
      return u"Can't open the file\r\nIt is a named pipe, not a document.";
    case DocumentFileKind::Socket:
      return u"Can't open the file\r\nIt is a socket, not a document.";
    case DocumentFileKind::Device:
      return u"Can't open the file\r\nIt is a device, not a document.";
    default:
      return nullptr;
  }
}
