/*
 * Finds where files can be saved outside main memory and the documents folders in each place.
 * Media folders come from an absolute $FOLIAN_MEDIA_DIR, else from /media and /run/media under the
 * user's name, and each subfolder of those is a card. EnumStorageCards keeps the cards that can be
 * written. CardDocumentsFolder builds a card's documents folder from the last part of the main
 * documents folder.
 */
#include "dialogs/SaveLocations.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/file.h"
#include "platform/shell.h"

namespace {

// The search handle of a folder listing, closed when the listing ends.
class FolderSearch {
 public:
  explicit FolderSearch(const std::u16string& folder) : handle_(FindFirstFileW((folder + u"/*").c_str(), &data_)) {}
  ~FolderSearch() {
    if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
  }
  FolderSearch(const FolderSearch&) = delete;
  FolderSearch& operator=(const FolderSearch&) = delete;

  // Each entry of the folder in turn; false when there are no more.
  bool Next(WIN32_FIND_DATAW& entry) {
    if (handle_ == INVALID_HANDLE_VALUE) return false;
    // The first call hands out the entry the constructor fetched without advancing; each later
    // call asks for the next entry.
    if (!first_ && !FindNextFileW(handle_, &data_)) return false;
    first_ = false;
    entry = data_;
    return true;
  }

 private:
  // Declared before handle_, so it is zeroed before the constructor's FindFirstFileW fills it; in
  // the other order the zeroing would wipe the first entry.
  WIN32_FIND_DATAW data_{};
  HANDLE handle_;
  bool first_ = true;
};

std::u16string UserName() {
  // A non-empty USER wins; else the password entry of the real user id; an empty name when neither
  // gives one.
  if (const char* user = std::getenv("USER"); user != nullptr && *user != '\0') {
    return std::filesystem::path(user).u16string();
  }
  const passwd* entry = ::getpwuid(::getuid());
  return entry != nullptr ? std::filesystem::path(entry->pw_name).u16string() : std::u16string();
}

std::vector<std::u16string> MediaFolders() {
  // Only an absolute value is taken, and it replaces both default media folders.
  if (const char* media = std::getenv("FOLIAN_MEDIA_DIR"); media != nullptr && *media == '/') {
    return {std::filesystem::path(media).u16string()};
  }
  const std::u16string user = UserName();
  // Without a user name no media folder is searched, so no card is found.
  if (user.empty()) return {};
  return {u"/media/" + user, u"/run/media/" + user};
}

// A card mounted read-only, or whose folder has no write permission for its owner, is left out
// even for a user (root) whom the permission would not stop.
bool IsWritableFolder(const std::u16string& path) {
  const std::filesystem::path native(path);
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(native, error);
  // All three must hold: the status can be read and names a folder, the owner's write bit is set,
  // and access grants this process write.
  return !error && std::filesystem::is_directory(status) &&
         (status.permissions() & std::filesystem::perms::owner_write) != std::filesystem::perms::none &&
         ::access(native.c_str(), W_OK) == 0;
}

}  // namespace

std::vector<StorageCard> FindStorageCards() {
  std::vector<StorageCard> cards;
  for (const std::u16string& media : MediaFolders()) {
    for (std::u16string& name : SubfolderNames(media)) cards.push_back({name, media + u"/" + name});
  }
  return cards;
}

int EnumStorageCards(StorageCardProc proc, void* context) {
  int count = 0;
  for (const StorageCard& card : FindStorageCards()) {
    if (card.name.starts_with(u'.') || !IsWritableFolder(card.root)) continue;
    ++count;
    // The count grows whether or not a proc is given, so a null proc just counts the cards.
    if (proc != nullptr) proc(context, card.root.c_str());
  }
  return count;
}

std::u16string MainDocumentsFolder() {
  WCHAR folder[MAX_PATH] = {};
  return SHGetSpecialFolderPath(nullptr, folder, CSIDL_PERSONAL, FALSE) ? std::u16string(folder) : std::u16string();
}

std::u16string CardDocumentsFolder(const StorageCard& card) {
  const std::u16string main = MainDocumentsFolder();
  // For example, main "/home/user/Documents" and root "/media/user/CARD" give
  // "/media/user/CARD/Documents"; an empty main gives the root followed by "/".
  return card.root + u"/" + main.substr(main.find_last_of(u'/') + 1);
}

std::vector<std::u16string> SubfolderNames(const std::u16string& folder) {
  std::vector<std::u16string> names;
  FolderSearch listing(folder);
  for (WIN32_FIND_DATAW entry{}; listing.Next(entry);) {
    // Only folders are kept, by their bare names, not full paths.
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) names.emplace_back(entry.cFileName);
  }
  return names;
}
