/*
 * Reads and writes one on/off choice as a REG_DWORD under the current user's Options key. Loading
 * opens the key read-only and treats every failure as false, while saving creates the key if it is
 * missing.
 */
#include "settings/CacheFolderSetting.h"

#include "platform/registry.h"
#include "settings/SettingsKeys.h"

namespace {

constexpr const WCHAR* kValueName = u"CacheInUserFolder";

}  // namespace

bool LoadCacheInUserFolder() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kOptionsSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD value = 0;
  DWORD type = REG_NONE;
  DWORD size = sizeof(value);
  // A value of another type or size, such as a string, reads as false; any nonzero DWORD, such as
  // 2, reads as true.
  const bool read =
      RegQueryValueExW(key, kValueName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
      type == REG_DWORD && size == sizeof(value);
  RegCloseKey(key);
  return read && value != 0;
}

bool SaveCacheInUserFolder(bool inUserFolder) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kOptionsSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, &disposition) !=
      ERROR_SUCCESS) {
    return false;
  }
  const DWORD value = inUserFolder ? 1 : 0;
  const bool written = RegSetValueExW(key, kValueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                      sizeof(value)) == ERROR_SUCCESS;
  // The write's result is captured before the close, and the call succeeds only when both worked.
  return RegCloseKey(key) == ERROR_SUCCESS && written;
}
