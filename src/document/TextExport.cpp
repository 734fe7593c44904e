/*
 * Writes a text out as UTF-8 through a temporary file that replaces the target only on commit.
 * TextExportFile creates the temporary beside the target after following a link, keeps only the
 * first failure, and makes Write and Commit do nothing once one has happened. Its destructor
 * removes the temporary unless Commit has renamed it. ExportTextAsUtf8 reads the source a megabyte
 * at a time and either copies UTF-8 bytes unchanged or decodes them with TextCodec, carrying
 * undecoded tail bytes over to the next read.
 */
#include "document/TextExport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "document/SourceErrors.h"
#include "document/TextEncoding.h"
#include "platform/codepage.h"

namespace {

std::string Reason(int error) { return std::strerror(error); }

// "a/b" gives "a", "/b" gives "/", and a bare "b" gives ".".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a link at `path` leads to, so that saving replaces that file and keeps the link.
std::string FollowLink(const std::string& path) {
  struct stat st;
  // A missing path or a non-link is returned unchanged. If realpath fails, as for a dangling link,
  // the link path itself becomes the target.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// A hidden name beside the target that no other save uses at the same time: the process and a
// counter, and O_EXCL settles a clash with anything else.
std::string TemporaryName(const std::string& target, unsigned attempt) {
  const std::string folder = FolderOf(target);
  // When there is no slash, npos + 1 wraps to 0 and the whole path is the name. For example,
  // "/tmp/notes.txt" with pid 42 on attempt 3 gives "/tmp/.notes.txt.42-3.tmp".
  const std::string name = target.substr(target.find_last_of('/') + 1);
  return folder + "/." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
}

// Bytes of the text read and converted at a time.
constexpr std::size_t kChunkBytes = 1 << 20;

std::string Utf8Of(std::u16string_view wide) {
  if (wide.empty()) return {};
  const int length = static_cast<int>(wide.size());
  // The first call only measures the UTF-8 size; the second fills a buffer of that size.
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(std::max(size, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), size, nullptr, nullptr);
  return utf8;
}

bool IsUtf8(const std::string& encoding) { return encoding == "UTF-8"; }

// Reads up to kChunkBytes more of `file` after `pending`; false with errno on a read error.
bool ReadMore(int file, std::string& pending, bool& ended) {
  // New bytes go after the kept ones, so an undecoded tail stays in front of them. On an error the
  // count is -1 and the string shrinks back to kept; ended is set only when read returns 0.
  const std::size_t kept = pending.size();
  pending.resize(kept + kChunkBytes);
  ssize_t count;
  do {
    count = ::read(file, pending.data() + kept, kChunkBytes);
  } while (count < 0 && errno == EINTR);
  pending.resize(kept + static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
  ended = count == 0;
  return count >= 0;
}

}  // namespace

// A target that does not exist yet is accepted: only an existing non-regular file is refused.
TextExportFile::TextExportFile(std::string target) : target_(FollowLink(target)) {
  struct stat st;
  if (::stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    Fail(kFileNotOpened, S_ISDIR(st.st_mode) ? Reason(EISDIR) : "it is not a regular file");
    return;
  }
  const bool replacing = ::stat(target_.c_str(), &st) == 0;
  static std::atomic<unsigned> counter = 0;
  // The counter is static and atomic, so saves running at the same time in this process never draw
  // the same attempt number. EEXIST moves on to the next name, any other open error stops at once,
  // and up to 100 names are tried.
  for (int tries = 0; tries < 100 && !file_; ++tries) {
    temporary_ = TemporaryName(target_, counter++);
    // O_NOFOLLOW refuses a link placed at the temporary name, and the 0666 mode is narrowed by the
    // umask.
    file_ = UniqueFd(::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!file_ && errno != EEXIST) break;
  }
  if (!file_) {
    const int error = errno;
    temporary_.clear();
    Fail(kFileNotOpened, Reason(error));
    return;
  }
  // A replaced file keeps who may read it.
  if (replacing) ::fchmod(file_.Get(), st.st_mode & 07777);
}

// temporary_ is cleared when creation failed, so no file of that name is removed.
TextExportFile::~TextExportFile() {
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

// Only the first failure is kept; later ones are dropped.
void TextExportFile::Fail(int status, std::string reason) {
  if (result_.Ok()) result_ = ExportResult{status, std::move(reason)};
}

// Partial writes loop until every byte is written. A write that returns 0 is reported as ENOSPC.
// After a failure, including a failed creation, nothing is written.
bool TextExportFile::Write(std::string_view bytes) {
  while (result_.Ok() && !bytes.empty()) {
    const ssize_t written = ::write(file_.Get(), bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      Fail(kWriteFailed, Reason(written < 0 ? errno : ENOSPC));
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return result_.Ok();
}

// Each step runs only if every earlier one succeeded. Once the rename is done, committed_ stops
// the destructor from unlinking the name. The result of the folder sync does not change the
// outcome.
ExportResult TextExportFile::Commit() {
  if (result_.Ok() && ::fsync(file_.Get()) != 0) Fail(kWriteFailed, Reason(errno));
  if (result_.Ok() && !file_.Close()) Fail(kWriteFailed, Reason(errno));
  if (result_.Ok() && ::rename(temporary_.c_str(), target_.c_str()) != 0) Fail(kWriteFailed, Reason(errno));
  if (!result_.Ok()) return result_;
  committed_ = true;
  // The rename is done; syncing the folder makes it last through a power loss.
  const UniqueFd folder(::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder) ::fsync(folder.Get());
  return result_;
}

ExportResult ExportTextAsUtf8(const std::string& source, const std::string& encoding, const std::string& target) {
  const UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!in) return {kFileNotOpened, Reason(errno)};
  // UTF-8 needs no codec; any other name must be one TextCodec knows.
  const std::unique_ptr<TextCodec> codec = IsUtf8(encoding) ? nullptr : TextCodec::Make(encoding);
  if (!IsUtf8(encoding) && codec == nullptr) return {kFileNotOpened, "the encoding " + encoding + " is not known"};
  TextExportFile out(target);
  std::string pending;
  bool ended = false;
  bool first = true;
  while (!ended) {
    // Returning before Commit leaves out's destructor to remove the temporary, so the target is
    // untouched.
    if (!ReadMore(in.Get(), pending, ended)) return {kFileNotOpened, Reason(errno)};
    if (codec == nullptr) {
      out.Write(pending);
      pending.clear();
      continue;
    }
    // Only the decoded bytes are erased; a cut character stays in pending and is decoded with the
    // next read.
    const int decoded = codec->Decode(pending, ended);
    std::u16string_view wide = codec->Wide();
    // Only the first non-empty decoded text loses a leading U+FEFF, and first stays set while
    // chunks decode to nothing. For example, UTF-16LE bytes FF FE 41 00 are written as "A".
    if (first && !wide.empty() && wide.front() == u'\uFEFF') wide.remove_prefix(1);
    first = first && wide.empty();
    out.Write(Utf8Of(wide));
    pending.erase(0, static_cast<std::size_t>(decoded));
  }
  return out.Commit();
}
