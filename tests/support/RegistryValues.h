// DWORD values under HKEY_CURRENT_USER of the current device, read and written as a test sets up
// and checks settings.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "platform/registry.h"

// The value, or none when the key or the value is missing.
inline std::optional<DWORD> ReadSetting(const WCHAR* path, const WCHAR* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  DWORD data = 0;
  DWORD size = sizeof(data);
  const LONG result = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS ? std::optional(data) : std::nullopt;
}

inline void WriteSetting(const WCHAR* path, const WCHAR* name, DWORD data) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof(data));
  RegCloseKey(key);
}
