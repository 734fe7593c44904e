// The registry file: UTF-8 text, one line per key or value, meant to be read and, with care,
// edited by hand.
//
//   ; a comment (blank lines are skipped too)
//   [Software\Quillane\Folian\2.0\Font]      a key: its path from HKEY_CURRENT_USER ([] is the root)
//   "Typeface"=sz:"DejaVu Sans\0"            REG_SZ holding UTF-16 text that ends in its terminator
//   "Name0"=sz-bytes:"book.pdf\0"            any other REG_SZ data, byte for byte
//   "Height"=dword:ffffffec                  REG_DWORD, eight hex digits
//   "Blob"=hex(3):00,01,ff                   any other type (decimal) with its bytes in hex
//
// Values belong to the key line above them. Every form gives back exactly the bytes written.
// Quoted names and data escape \\ \" \0 \t \n \r; other control characters and unpaired surrogates
// are \uXXXX in names and sz text, and bytes that are not printable UTF-8 are \xHH in sz-bytes.
// Key paths are written plainly with '\' between names; '%' and characters that would need an
// escape are %XXXX (one UTF-16 unit in hex).
//
// The file is replaced atomically: the text goes to a new file of its own beside it
// ("registry.tmp-XXXXXX"), is synced, and is renamed over the old file; then the folder is synced.
// Viewers sharing the file take turns with an advisory lock on "registry.lock" beside it, and each
// merges its changes into what the file holds when its turn comes. The folder is made with mode
// 0700 and the files have mode 0600.
#include "RegistryStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <type_traits>
#include <utility>

#include "FileText.h"
#include "platform/FileDescriptor.h"

namespace {

const std::uintptr_t kRootHandle = reinterpret_cast<std::uintptr_t>(HKEY_CURRENT_USER);

// Far beyond any settings the viewer writes: a larger file is not ours.
constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendHex(std::string& out, unsigned value, int digits) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out.push_back(kHexDigits[(value >> shift) & 0xF]);
}

// One to eight hex digits.
std::optional<unsigned> ParseHex(std::string_view text) {
  if (text.empty() || text.size() > 8) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    const char lower = c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c;
    const char* digit = std::find(std::begin(kHexDigits), std::end(kHexDigits) - 1, lower);
    if (digit == std::end(kHexDigits) - 1) return std::nullopt;
    value = value << 4 | static_cast<unsigned>(digit - kHexDigits);
  }
  return value;
}

void AppendUtf8(std::string& out, UChar32 c) {
  char buffer[U8_MAX_LENGTH];
  int32_t length = 0;
  U8_APPEND_UNSAFE(buffer, length, c);
  out.append(buffer, static_cast<std::size_t>(length));
}

// Characters written as they are; the rest need an escape.
bool IsPlain(UChar32 c) { return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && !U_IS_SURROGATE(c); }

char NamedEscape(UChar32 c) {
  switch (c) {
    case '\\':
      return '\\';
    case '"':
      return '"';
    case 0:
      return '0';
    case '\t':
      return 't';
    case '\n':
      return 'n';
    case '\r':
      return 'r';
    default:
      return '\0';
  }
}

UChar32 Unescape(char c) {
  switch (c) {
    case '\\':
      return '\\';
    case '"':
      return '"';
    case '0':
      return 0;
    case 't':
      return '\t';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    default:
      return -1;
  }
}

// UTF-16 units as quoted text.
std::string QuoteUnits(std::u16string_view units) {
  std::string out = "\"";
  const auto length = static_cast<int32_t>(units.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U16_NEXT(units.data(), i, length, c);
    if (const char escape = NamedEscape(c); escape != '\0') {
      out += {'\\', escape};
    } else if (IsPlain(c)) {
      AppendUtf8(out, c);
    } else {
      out += "\\u";
      AppendHex(out, static_cast<unsigned>(c), 4);
    }
  }
  return out + '"';
}

// Bytes as quoted text: printable UTF-8 stays readable, other bytes are \xHH.
std::string QuoteBytes(const std::vector<BYTE>& bytes) {
  std::string out = "\"";
  const auto* data = reinterpret_cast<const char*>(bytes.data());
  const auto length = static_cast<int32_t>(bytes.size());
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(data, i, length, c);
    if (const char escape = NamedEscape(c); c >= 0 && escape != '\0') {
      out += {'\\', escape};
    } else if (c >= 0 && IsPlain(c)) {
      out.append(data + start, static_cast<std::size_t>(i - start));
    } else {
      i = start + 1;
      out += "\\x";
      AppendHex(out, bytes[static_cast<std::size_t>(start)], 2);
    }
  }
  return out + '"';
}

// Parses the quoted text at `pos` (just past the closing quote on success) into UTF-16 units or
// into bytes, as the escapes of QuoteUnits and QuoteBytes.
template <typename Out>
bool ParseQuoted(std::string_view line, std::size_t& pos, Out& out) {
  constexpr bool kUnits = std::is_same_v<Out, std::u16string>;
  if (pos >= line.size() || line[pos] != '"') return false;
  const auto length = static_cast<int32_t>(line.size());
  auto i = static_cast<int32_t>(pos + 1);
  while (i < length) {
    const char c = line[static_cast<std::size_t>(i)];
    if (c == '"') {
      pos = static_cast<std::size_t>(i + 1);
      return true;
    }
    if (c == '\\') {
      if (i + 1 >= length) return false;
      const char kind = line[static_cast<std::size_t>(i + 1)];
      const int digits = kind == 'u' ? 4 : kind == 'x' ? 2 : 0;
      if (digits != 0) {
        if ((kind == 'u') != kUnits || i + 2 + digits > length) return false;
        const std::optional<unsigned> value =
            ParseHex(line.substr(static_cast<std::size_t>(i + 2), static_cast<std::size_t>(digits)));
        if (!value) return false;
        out.push_back(static_cast<typename Out::value_type>(*value));
        i += 2 + digits;
        continue;
      }
      const UChar32 unescaped = Unescape(kind);
      if (unescaped < 0) return false;
      out.push_back(static_cast<typename Out::value_type>(unescaped));
      i += 2;
      continue;
    }
    const int32_t start = i;
    UChar32 decoded;
    U8_NEXT(line.data(), i, length, decoded);
    if (decoded < 0 || !IsPlain(decoded)) return false;
    if constexpr (kUnits) {
      if (U_IS_BMP(decoded)) {
        out.push_back(static_cast<char16_t>(decoded));
      } else {
        out.push_back(static_cast<char16_t>(U16_LEAD(decoded)));
        out.push_back(static_cast<char16_t>(U16_TRAIL(decoded)));
      }
    } else {
      out.insert(out.end(), line.begin() + start, line.begin() + i);
    }
  }
  return false;
}

std::string EscapeKeyPath(std::u16string_view path) {
  std::string out;
  const auto length = static_cast<int32_t>(path.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U16_NEXT(path.data(), i, length, c);
    if (c != '%' && IsPlain(c)) {
      AppendUtf8(out, c);
    } else {
      out += '%';
      AppendHex(out, static_cast<unsigned>(c), 4);
    }
  }
  return out;
}

std::optional<std::u16string> UnescapeKeyPath(std::string_view text) {
  std::u16string out;
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    if (text[static_cast<std::size_t>(i)] == '%') {
      const std::optional<unsigned> unit =
          i + 5 <= length ? ParseHex(text.substr(static_cast<std::size_t>(i + 1), 4)) : std::nullopt;
      if (!unit) return std::nullopt;
      out.push_back(static_cast<char16_t>(*unit));
      i += 5;
      continue;
    }
    UChar32 c;
    U8_NEXT(text.data(), i, length, c);
    if (c < 0 || !IsPlain(c)) return std::nullopt;
    if (U_IS_BMP(c)) {
      out.push_back(static_cast<char16_t>(c));
    } else {
      out.push_back(static_cast<char16_t>(U16_LEAD(c)));
      out.push_back(static_cast<char16_t>(U16_TRAIL(c)));
    }
  }
  return out;
}

// The names of a subkey path; none when a name is empty (a doubled, leading or trailing '\').
std::optional<std::vector<std::u16string_view>> SplitPath(std::u16string_view path) {
  std::vector<std::u16string_view> names;
  if (path.empty()) return names;
  for (std::size_t start = 0;;) {
    const std::size_t end = path.find(u'\\', start);
    const std::u16string_view name = path.substr(start, end == std::u16string_view::npos ? end : end - start);
    if (name.empty()) return std::nullopt;
    names.push_back(name);
    if (end == std::u16string_view::npos) return names;
    start = end + 1;
  }
}

bool ValidValue(DWORD type, std::size_t size) { return type != REG_DWORD || size == 4; }

// REG_SZ data that reads as UTF-16 text with its terminator.
bool IsUtf16Text(const std::vector<BYTE>& data) {
  return data.size() >= 2 && data.size() % 2 == 0 && data[data.size() - 1] == 0 && data[data.size() - 2] == 0;
}

std::string FormatData(DWORD type, const std::vector<BYTE>& data) {
  if (type == REG_DWORD && data.size() == 4) {
    std::string out = "dword:";
    AppendHex(out, static_cast<unsigned>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<unsigned>(data[3]) << 24),
              8);
    return out;
  }
  if (type == REG_SZ && IsUtf16Text(data)) {
    std::u16string units(data.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
      units[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    }
    return "sz:" + QuoteUnits(units);
  }
  if (type == REG_SZ) return "sz-bytes:" + QuoteBytes(data);
  std::string out = "hex(" + std::to_string(type) + "):";
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (i > 0) out += ',';
    AppendHex(out, data[i], 2);
  }
  return out;
}

bool ParseData(std::string_view text, DWORD* type, std::vector<BYTE>* data) {
  data->clear();
  if (text.starts_with("dword:")) {
    const std::optional<unsigned> value = ParseHex(text.substr(6));
    if (!value) return false;
    *type = REG_DWORD;
    for (int shift = 0; shift < 32; shift += 8) data->push_back(static_cast<BYTE>(*value >> shift));
    return true;
  }
  if (text.starts_with("sz:")) {
    std::u16string units;
    std::size_t pos = 3;
    if (!ParseQuoted(text, pos, units) || pos != text.size()) return false;
    *type = REG_SZ;
    for (char16_t unit : units) {
      data->push_back(static_cast<BYTE>(unit & 0xFF));
      data->push_back(static_cast<BYTE>(unit >> 8));
    }
    return true;
  }
  if (text.starts_with("sz-bytes:")) {
    std::size_t pos = 9;
    *type = REG_SZ;
    return ParseQuoted(text, pos, *data) && pos == text.size();
  }
  if (!text.starts_with("hex(")) return false;
  const std::size_t close = text.find("):");
  if (close == std::string_view::npos || close == 4 || close > 14) return false;
  unsigned long long number = 0;
  for (char c : text.substr(4, close - 4)) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  if (number > 0xFFFFFFFF) return false;
  *type = static_cast<DWORD>(number);
  const std::string_view bytes = text.substr(close + 2);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::optional<unsigned> byte = ParseHex(bytes.substr(i, 2));
    if (!byte || i + 2 > bytes.size() || (i + 2 < bytes.size() && bytes[i + 2] != ',') || i + 3 == bytes.size()) {
      return false;
    }
    data->push_back(static_cast<BYTE>(*byte));
  }
  return true;
}

// Makes the missing folders of `folder`, each with mode 0700.
bool MakeFolders(const std::filesystem::path& folder) {
  struct stat st;
  if (folder.empty() || ::stat(folder.c_str(), &st) == 0) return true;
  if (!MakeFolders(folder.parent_path())) return false;
  return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool SyncFolder(const std::filesystem::path& folder) {
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return fd && ::fsync(fd.Get()) == 0;
}

// Waits for the lock of a save at most this long: a viewer that holds it is writing a few
// kilobytes, and one stopped in the middle must not hold up the others for good.
constexpr auto kLockPatience = std::chrono::seconds(5);
constexpr auto kLockRetry = std::chrono::milliseconds(5);

// Takes the advisory lock of `fd` that saves take turns on; errno tells why when it fails.
bool LockForSave(int fd) {
  const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kLockRetry);
  }
}

// The file's text, read without waiting (a pipe or a device put in its place never stalls the
// viewer); 0, or the errno of what failed: ENOENT or ENOTDIR when there is no file.
int ReadText(const std::filesystem::path& file, std::string& text) {
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd) return errno;
  struct stat st;
  if (::fstat(fd.Get(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  if (static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes) return EFBIG;
  for (;;) {
    char buffer[8192];
    const ssize_t n = ::read(fd.Get(), buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > kMaxFileBytes) return EFBIG;
  }
}

// One line of the file into `keys`; false when it cannot be read.
bool LoadLine(RegistryKeys& keys, std::string_view line, RegistryKeys::iterator* section) {
  if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == ';') return true;
  if (line.front() == '[') {
    *section = keys.end();
    if (line.back() != ']' || line.size() < 2) return false;
    const std::optional<std::u16string> path = UnescapeKeyPath(line.substr(1, line.size() - 2));
    const auto names = path ? SplitPath(*path) : std::nullopt;
    if (!names) return false;
    // Loading a key makes the keys along its path, as creating it does.
    *section = keys.find(std::u16string());
    std::u16string prefix;
    for (std::u16string_view name : *names) {
      if (!prefix.empty()) prefix += u'\\';
      prefix += name;
      *section = AddRegistryKey(keys, prefix);
    }
    return true;
  }
  if (*section == keys.end()) return false;
  std::u16string name;
  std::size_t pos = 0;
  if (!ParseQuoted(line, pos, name) || pos >= line.size() || line[pos] != '=') return false;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  if (!ParseData(line.substr(pos + 1), &type, &data) || !ValidValue(type, data.size())) return false;
  std::u16string folded = FoldCase(name);
  (*section)->second.values.insert_or_assign(std::move(folded), RegistryValue{std::move(name), type, std::move(data)});
  return true;
}

struct ParsedText {
  int lines = 0;
  int firstBad = 0;
  int badCount = 0;
};

// The file's lines into `keys`, the unreadable ones passed over.
ParsedText ParseText(RegistryKeys& keys, std::string_view text) {
  ParsedText parsed;
  RegistryKeys::iterator section = keys.end();
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++parsed.lines;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (LoadLine(keys, line, &section)) continue;
    if (parsed.badCount++ == 0) parsed.firstBad = parsed.lines;
  }
  return parsed;
}

std::string Serialize(const RegistryKeys& keys) {
  std::string text = "; HKEY_CURRENT_USER of the Folian Mobile device\n";
  for (const auto& [folded, key] : keys) {
    if (key.path.empty() && key.values.empty()) continue;
    text += '[' + EscapeKeyPath(key.path) + "]\n";
    for (const auto& [foldedName, value] : key.values) {
      text += QuoteUnits(value.name) + '=' + FormatData(value.type, value.data) + '\n';
    }
  }
  return text;
}

RegistryKeys EmptyKeys() {
  RegistryKeys keys;
  keys.emplace(std::u16string(), RegistryKey{});
  return keys;
}

// Writes `text` to a new file of its own beside `file` (created exclusively, so never through a
// link nor into another save's file), syncs it and renames it over `file`. On failure the new file
// is gone and errno tells why.
bool ReplaceFile(const std::filesystem::path& file, std::string_view text) {
  std::string temporary = file.string() + ".tmp-XXXXXX";
  UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd) return false;
  const bool written = ::fchmod(fd.Get(), 0600) == 0 && WriteAll(fd.Get(), text) && ::fsync(fd.Get()) == 0 &&
                       fd.Close() && ::rename(temporary.c_str(), file.c_str()) == 0;
  if (!written) {
    const int error = errno;
    ::unlink(temporary.c_str());
    errno = error;
  }
  return written;
}

}  // namespace

RegistryStore::RegistryStore(std::filesystem::path file) : file_(std::move(file)), keys_(EmptyKeys()) {
  Load();
  base_ = keys_;
}

RegistryStore::~RegistryStore() {
  std::lock_guard lock(mutex_);
  if (!changes_.empty() && !Save() && !saveFailureTold_) {
    std::fprintf(stderr, "folian: registry file %s: changes could not be saved (%s)\n", file_.c_str(),
                 std::strerror(errno));
  }
}

std::u16string RegistryStore::TakeNotice() {
  std::lock_guard lock(mutex_);
  return std::exchange(notice_, std::u16string());
}

void RegistryStore::TellSaveFailed() {
  if (saveFailureTold_) return;
  saveFailureTold_ = true;
  const std::string reason = std::strerror(errno);
  std::fprintf(stderr, "folian: Settings cannot be saved: %s. Changes will be lost when the viewer closes. (%s)\n",
               reason.c_str(), file_.c_str());
  if (!notice_.empty()) notice_ += u"\r\n\r\n";
  notice_ += u"Settings cannot be saved: " + WideFromNative(reason).value_or(u"") +
             u".\r\nChanges will be lost when the viewer closes.";
}

RegistryStore::KeyMap::iterator RegistryStore::KeyOf(HKEY key) {
  const auto id = reinterpret_cast<std::uintptr_t>(key);
  if (id == kRootHandle) return keys_.find(std::u16string());
  const auto handle = handles_.find(id);
  return handle == handles_.end() ? keys_.end() : keys_.find(handle->second);
}

RegistryStore::KeyMap::iterator RegistryStore::AddKey(const std::u16string& path) {
  const KeyMap::iterator key = AddRegistryKey(keys_, path);
  changes_.try_emplace(key->first, RegistryKeyChanges{key->second.path, {}});
  return key;
}

void RegistryStore::NoteChange(KeyMap::iterator key, const std::u16string& foldedName, const RegistryValue* value) {
  RegistryKeyChanges& change = changes_.try_emplace(key->first, RegistryKeyChanges{key->second.path, {}}).first->second;
  change.values.insert_or_assign(foldedName, value != nullptr ? std::optional(*value) : std::nullopt);
}

LONG RegistryStore::Resolve(HKEY parent, std::u16string_view subKey, bool create, KeyMap::iterator* found,
                            bool* created) {
  KeyMap::iterator key = KeyOf(parent);
  if (key == keys_.end()) return ERROR_INVALID_HANDLE;
  const std::optional<std::vector<std::u16string_view>> names = SplitPath(subKey);
  if (!names) return ERROR_INVALID_PARAMETER;
  *created = false;
  for (std::u16string_view name : *names) {
    std::u16string path =
        key->second.path.empty() ? std::u16string(name) : key->second.path + u'\\' + std::u16string(name);
    const KeyMap::iterator next = keys_.find(FoldCase(path));
    if (next != keys_.end()) {
      key = next;
      continue;
    }
    if (!create) return ERROR_FILE_NOT_FOUND;
    key = AddKey(path);
    *created = true;
  }
  *found = key;
  return ERROR_SUCCESS;
}

HKEY RegistryStore::NewHandle(const std::u16string& foldedPath) {
  if (nextHandle_ == kRootHandle) ++nextHandle_;
  const std::uintptr_t id = nextHandle_++;
  handles_.emplace(id, foldedPath);
  return reinterpret_cast<HKEY>(id);
}

LONG RegistryStore::CreateKey(HKEY parent, std::u16string_view subKey, HKEY* result, DWORD* disposition) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(mutex_);
  KeyMap::iterator key;
  bool created = false;
  if (const LONG status = Resolve(parent, subKey, true, &key, &created); status != ERROR_SUCCESS) return status;
  *result = NewHandle(key->first);
  if (disposition != nullptr) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

LONG RegistryStore::OpenKey(HKEY parent, std::u16string_view subKey, HKEY* result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(mutex_);
  KeyMap::iterator key;
  bool created = false;
  if (const LONG status = Resolve(parent, subKey, false, &key, &created); status != ERROR_SUCCESS) return status;
  *result = NewHandle(key->first);
  return ERROR_SUCCESS;
}

LONG RegistryStore::QueryValue(HKEY key, std::u16string_view name, DWORD* type, BYTE* data, DWORD* dataSize) {
  if (data != nullptr && dataSize == nullptr) return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(mutex_);
  const KeyMap::iterator found = KeyOf(key);
  if (found == keys_.end()) return ERROR_INVALID_HANDLE;
  const auto value = found->second.values.find(FoldCase(name));
  if (value == found->second.values.end()) return ERROR_FILE_NOT_FOUND;
  const std::vector<BYTE>& bytes = value->second.data;
  if (type != nullptr) *type = value->second.type;
  if (dataSize == nullptr) return ERROR_SUCCESS;
  const DWORD available = *dataSize;
  *dataSize = static_cast<DWORD>(bytes.size());
  if (data == nullptr) return ERROR_SUCCESS;
  if (available < bytes.size()) return ERROR_MORE_DATA;
  std::copy(bytes.begin(), bytes.end(), data);
  return ERROR_SUCCESS;
}

LONG RegistryStore::SetValue(HKEY key, std::u16string_view name, DWORD type, const BYTE* data, DWORD dataSize) {
  if ((data == nullptr && dataSize != 0) || !ValidValue(type, dataSize)) return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(mutex_);
  const KeyMap::iterator found = KeyOf(key);
  if (found == keys_.end()) return ERROR_INVALID_HANDLE;
  const std::u16string folded = FoldCase(name);
  RegistryValue& value =
      found->second.values.try_emplace(folded, RegistryValue{std::u16string(name), type, {}}).first->second;
  value.type = type;
  value.data.assign(data, data + dataSize);
  NoteChange(found, folded, &value);
  return ERROR_SUCCESS;
}

LONG RegistryStore::DeleteValue(HKEY key, std::u16string_view name) {
  std::lock_guard lock(mutex_);
  const KeyMap::iterator found = KeyOf(key);
  if (found == keys_.end()) return ERROR_INVALID_HANDLE;
  const std::u16string folded = FoldCase(name);
  if (found->second.values.erase(folded) == 0) return ERROR_FILE_NOT_FOUND;
  NoteChange(found, folded, nullptr);
  return ERROR_SUCCESS;
}

LONG RegistryStore::CloseKey(HKEY key) {
  std::lock_guard lock(mutex_);
  const auto id = reinterpret_cast<std::uintptr_t>(key);
  if (id != kRootHandle && handles_.erase(id) == 0) return ERROR_INVALID_HANDLE;
  if (!changes_.empty() && !Save()) {
    TellSaveFailed();
    return ERROR_WRITE_FAULT;
  }
  return ERROR_SUCCESS;
}

LONG RegistryStore::MergeAsList(HKEY key, std::vector<std::u16string> fields) {
  std::lock_guard lock(mutex_);
  const KeyMap::iterator found = KeyOf(key);
  if (found == keys_.end()) return ERROR_INVALID_HANDLE;
  lists_.insert_or_assign(found->first, std::move(fields));
  return ERROR_SUCCESS;
}

void RegistryStore::Load() {
  std::string text;
  const int readError = ReadText(file_, text);
  // No file, or no folder for it (a config path under a file): nothing is stored yet.
  if (readError == ENOENT || readError == ENOTDIR) return;
  const ParsedText parsed = readError == 0 ? ParseText(keys_, text) : ParsedText{};
  if (readError == 0 && parsed.badCount == 0) return;

  // The file is kept whole beside the new one, which the next save writes from what was read.
  std::filesystem::path setAside = file_;
  setAside += ".bad";
  const bool renamed = ::rename(file_.c_str(), setAside.c_str()) == 0;
  if (renamed) {
    for (auto key = keys_.begin(); key != keys_.end(); ++key) {
      for (const auto& [folded, value] : key->second.values) NoteChange(key, folded, &value);
    }
  }
  const std::string aside = renamed ? "; set aside as " + setAside.string() : std::string();
  if (readError != 0) {
    std::fprintf(stderr, "folian: registry file %s: read failed after line %d (%s); kept what could be read%s\n",
                 file_.c_str(), parsed.lines, std::strerror(readError), aside.c_str());
  } else if (parsed.badCount == 1) {
    std::fprintf(stderr, "folian: registry file %s: line %d unreadable; kept what could be read%s\n", file_.c_str(),
                 parsed.firstBad, aside.c_str());
  } else {
    std::fprintf(stderr, "folian: registry file %s: line %d and %d more unreadable; kept what could be read%s\n",
                 file_.c_str(), parsed.firstBad, parsed.badCount - 1, aside.c_str());
  }
  notice_ = renamed ? u"The settings file was damaged and has been set aside as " +
                          WideFromNative(setAside.filename().string()).value_or(u"registry.bad") +
                          u".\r\nSettings that could not be read are back at their defaults."
                    : u"The settings file is damaged.\r\nSettings that could not be read are back at their defaults.";
}

bool RegistryStore::Save() {
  const std::filesystem::path folder = file_.parent_path();
  if (!MakeFolders(folder)) return false;
  std::filesystem::path lockPath = file_;
  lockPath += ".lock";
  UniqueFd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600));
  if (!lock || !LockForSave(lock.Get())) return false;

  // What the other viewers saved meanwhile stays; a file that cannot be read now is written anew
  // from what this store holds.
  std::string text;
  const int readError = ReadText(file_, text);
  RegistryKeys merged = readError == 0 || readError == ENOENT ? EmptyKeys() : keys_;
  ParseText(merged, text);
  MergeRegistryChanges(merged, base_, keys_, changes_, lists_);
  // Every key this store knows stays, so its open handles stay good.
  for (const auto& [folded, key] : keys_) AddRegistryKey(merged, key.path);
  if (!ReplaceFile(file_, Serialize(merged))) return false;
  // The rename is in the file; a failed folder sync only weakens durability after a power loss.
  SyncFolder(folder);
  keys_ = merged;
  base_ = std::move(merged);
  changes_.clear();
  return true;
}
