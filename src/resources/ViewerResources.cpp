// The viewer module's resources as a provider for the device.
#include <array>
#include <string_view>

#include "platform/shell.h"
#include "resources/ResourceIds.h"
#include "resources/Resources.h"

namespace {

// Pairs a bitmap resource id with a file name that BitmapFile joins to a folder.
struct BitmapEntry {
  UINT id;
  std::string_view file;
};

constexpr std::array Bitmaps{
    BitmapEntry{IDI_MAIN, "folian-icon.png"},
    BitmapEntry{IDB_ABOUT_LOGO, "about-logo.png"},
    BitmapEntry{IDB_ABOUT_BACKGROUND, "about-background.png"},
    BitmapEntry{IDB_ABOUT_STRIP, "about-strip.png"},
};

// Answers the device's resource queries for the viewer: strings, dialogs, menus, raw data and
// accelerators go to the shared lookup functions, and bitmaps resolve to file paths.
class Viewer final : public ResourceProvider {
 public:
  std::optional<std::u16string_view> String(UINT id) const override { return FindString(id); }
  const DialogTemplate* Dialog(UINT id) const override { return FindDialogTemplate(id); }
  std::optional<std::span<const MenuItemResource>> Menu(UINT id) const override { return FindMenu(id); }
  std::span<const BYTE> RcData(UINT id) const override { return FindRcData(id); }
  std::span<const AcceleratorEntry> Accelerators(UINT id) const override { return FindAccelerators(id); }

  // The bitmaps ship as PNG files in the data folder.
  std::optional<std::filesystem::path> BitmapFile(UINT id) const override {
    // Linear scan that asks for the folder only once an id matches. An id not in the table falls
    // through to none, and so does a folder that cannot be found.
    for (const BitmapEntry& bitmap : Bitmaps) {
      if (bitmap.id != id) continue;
      WCHAR folder[MAX_PATH] = {};
      if (!SHGetSpecialFolderPath(nullptr, folder, CSIDL_WINDOWS, FALSE)) return std::nullopt;
      return std::filesystem::path(folder) / bitmap.file;
    }
    return std::nullopt;
  }
};

}  // namespace

const ResourceProvider& ViewerResources() {
  // Built once, on the first call, and every call returns the same object, so a pointer to it
  // stays valid while it is registered.
  static const Viewer viewer;
  return viewer;
}
