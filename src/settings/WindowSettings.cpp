/*
 * Keeps the desktop window's placement and scale as REG_DWORD values under the window key. Each
 * load or save builds a WindowKey, which opens the key read-only or creates it for writing. A read
 * gives none when a value is missing, is not a REG_DWORD or is not four bytes, and the loads then
 * reject unusable values.
 */
#include "settings/WindowSettings.h"

#include <array>
#include <utility>

#include "platform/registry.h"
#include "settings/SettingsKeys.h"

namespace {

// A scale above this, like one below 1, reads back as none.
constexpr int kLargestScale = 8;

// The window's key, opened for reading or made for writing; closed with the object.
class WindowKey {
 public:
  explicit WindowKey(bool write) : key_(Open(write)) {}

  std::optional<int> Read(LPCWSTR name) const {
    DWORD value = 0;
    DWORD size = sizeof(value);
    DWORD type = 0;
    if (!key_ ||
        RegQueryValueExW(key_.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof(value)) {
      return std::nullopt;
    }
    // Positions left of or above the first display are negative: stored as their two's complement.
    return static_cast<int>(value);
  }
  void Write(LPCWSTR name, int value) const {
    if (!key_) return;
    // A negative int keeps its bits: -20 is stored as 4294967276, and Read turns it back into -20.
    const auto stored = static_cast<DWORD>(value);
    // The result is not checked, so SaveWindowPlacement and SaveWindowScale report nothing.
    RegSetValueExW(key_.Get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&stored), sizeof(stored));
  }
  void Delete(LPCWSTR name) const {
    if (key_) RegDeleteValueW(key_.Get(), name);
  }

 private:
  static ScopedKey Open(bool write) {
    HKEY key = nullptr;
    const LONG result =
        write ? RegCreateKeyExW(HKEY_CURRENT_USER, kWindowSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr)
              : RegOpenKeyExW(HKEY_CURRENT_USER, kWindowSettingsKey, 0, KEY_READ, &key);
    return ScopedKey(result, key);
  }

  ScopedKey key_;
};

}  // namespace

std::optional<WindowPlacement> LoadWindowPlacement() {
  const WindowKey key(false);
  const auto x = key.Read(u"X");
  const auto y = key.Read(u"Y");
  const auto width = key.Read(u"Width");
  const auto height = key.Read(u"Height");
  // One missing value drops the whole placement, and so does a width or height of zero or less; a
  // negative x or y is kept.
  if (!x || !y || !width || !height || *width <= 0 || *height <= 0) return std::nullopt;
  return WindowPlacement{*x, *y, *width, *height};
}

void SaveWindowPlacement(const WindowPlacement& placement) {
  const WindowKey key(true);
  key.Write(u"X", placement.x);
  key.Write(u"Y", placement.y);
  key.Write(u"Width", placement.width);
  key.Write(u"Height", placement.height);
}

std::optional<int> LoadWindowScale() {
  const auto scale = WindowKey(false).Read(u"Scale");
  if (!scale || *scale < 1 || *scale > kLargestScale) return std::nullopt;
  return scale;
}

void SaveWindowScale(std::optional<int> scale) {
  const WindowKey key(true);
  if (scale) {
    key.Write(u"Scale", *scale);
  } else {
    // With the value gone, LoadWindowScale returns none.
    key.Delete(u"Scale");
  }
}
