// Special folders and file information.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/shell.h"

namespace {

namespace fs = std::filesystem;

// HOME when it is set and not empty, else the root.
fs::path Home() {
  const char* home = std::getenv("HOME");
  return home != nullptr && *home != '\0' ? fs::path(home) : fs::path("/");
}

// XDG_DOCUMENTS_DIR from the environment, else from user-dirs.dirs ("$HOME/..." or an absolute
// path in double quotes), else ~/Documents.
fs::path DocumentsFolder() {
  // Taken from the environment only when absolute.
  if (const char* dir = std::getenv("XDG_DOCUMENTS_DIR"); dir != nullptr && *dir == '/') return dir;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const fs::path configDir = config != nullptr && *config == '/' ? fs::path(config) : Home() / ".config";
  std::ifstream dirs(configDir / "user-dirs.dirs");
  const std::string key = "XDG_DOCUMENTS_DIR=\"";
  for (std::string line; std::getline(dirs, line);) {
    // The first line starting with the key decides; a value with no closing quote, or of another
    // form, stops the search.
    if (line.rfind(key, 0) != 0) continue;
    const std::size_t end = line.find('"', key.size());
    if (end == std::string::npos) break;
    std::string value = line.substr(key.size(), end - key.size());
    // "$HOME/Papers" leaves "/Papers" after the five letters; relative_path drops the slash,
    // giving Home()/Papers.
    if (value.rfind("$HOME", 0) == 0) return Home() / fs::path(value.substr(5)).relative_path();
    if (!value.empty() && value.front() == '/') return value;
    break;
  }
  return Home() / "Documents";
}

// FOLIAN_DATA_DIR, else share/folian beside the executable's folder, else the executable's folder.
fs::path DataFolder() {
  if (const char* dir = std::getenv("FOLIAN_DATA_DIR"); dir != nullptr && *dir != '\0') return dir;
  std::error_code error;
  // The running executable, resolved through /proc; on failure the empty path makes
  // SHGetSpecialFolderPath fail.
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  // An executable /opt/app/bin/x gives /opt/app/share/folian.
  const fs::path shared = exe.parent_path().parent_path() / "share" / "folian";
  return fs::is_directory(shared, error) ? shared : exe.parent_path();
}

bool CopyOut(const std::u16string& text, LPWSTR out, std::size_t capacity) {
  // Needs room for the terminator: with capacity 260 up to 259 characters fit; otherwise out is
  // left untouched.
  if (text.size() >= capacity) return false;
  text.copy(out, text.size());
  out[text.size()] = u'\0';
  return true;
}

std::u16string TypeNameOf(const fs::path& path, bool folder) {
  if (folder) return u"Folder";
  // The extension without its dot, in upper case: "notes.txt" gives "TXT", and "a.tar.gz" ends as
  // "GZ File".
  std::string ext = path.extension().string();
  if (!ext.empty()) ext.erase(0, 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (ext == "PDF") return u"PDF Document";
  if (ext == "TXT") return u"Text Document";
  if (ext.empty()) return u"File";
  return fs::path(ext + " File").u16string();
}

}  // namespace

BOOL SHGetSpecialFolderPath(HWND, LPWSTR path, int folder, BOOL create) {
  if (path == nullptr) return FALSE;
  fs::path found;
  switch (folder) {
    case CSIDL_PERSONAL:
      found = DocumentsFolder();
      break;
    case CSIDL_WINDOWS:
      found = DataFolder();
      break;
    default:
      return FALSE;
  }
  if (found.empty()) return FALSE;
  std::error_code error;
  // Errors while creating are ignored; the path is still returned.
  if (create) fs::create_directories(found, error);
  // Fails when the path and its terminator would not fit MAX_PATH.
  return CopyOut(found.u16string(), path, MAX_PATH) ? TRUE : FALSE;
}

// Returns 1 on success, 0 when the file is missing or a requested name does not fit.
UINT_PTR SHGetFileInfo(LPCWSTR path, DWORD attributes, SHFILEINFO* info, UINT, UINT flags) {
  if (path == nullptr || info == nullptr) return 0;
  const fs::path file(std::u16string_view{path});
  bool folder = false;
  // With SHGFI_USEFILEATTRIBUTES the given attributes decide and the file need not exist;
  // otherwise it must exist.
  if (flags & SHGFI_USEFILEATTRIBUTES) {
    folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  } else {
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (error || !fs::exists(status)) return 0;
    folder = fs::is_directory(status);
  }
  if (flags & SHGFI_DISPLAYNAME) {
    // A path ending in a separator has an empty filename, so "/home/u/Docs/" yields "Docs".
    const std::u16string name =
        file.filename().empty() ? file.parent_path().filename().u16string() : file.filename().u16string();
    if (!CopyOut(name, info->szDisplayName, MAX_PATH)) return 0;
  }
  if ((flags & SHGFI_TYPENAME) && !CopyOut(TypeNameOf(file, folder), info->szTypeName, std::size(info->szTypeName)))
    return 0;
  return 1;
}
