/*
 * The device's registry calls, each passed straight to the registry store of the current device;
 * the reserved, class, option, access and security arguments are accepted and ignored.
 */
#include "platform/registry.h"

#include <utility>

#include "RegistryStore.h"
#include "platform/device.h"

namespace {

// A null name becomes an empty view, so the store never receives a null pointer and sees a null
// name as an empty one.
std::u16string_view Text(LPCWSTR text) { return text != nullptr ? std::u16string_view(text) : std::u16string_view(); }

}  // namespace

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, DWORD, LPVOID, HKEY* result, DWORD* disposition) {
  return Device::Current().Registry().CreateKey(key, Text(subKey), result, disposition);
}

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, DWORD, HKEY* result) {
  return Device::Current().Registry().OpenKey(key, Text(subKey), result);
}

LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, DWORD*, DWORD* type, BYTE* data, DWORD* dataSize) {
  return Device::Current().Registry().QueryValue(key, Text(valueName), type, data, dataSize);
}

LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
  return Device::Current().Registry().SetValue(key, Text(valueName), type, data, dataSize);
}

LONG RegDeleteValueW(HKEY key, LPCWSTR valueName) {
  return Device::Current().Registry().DeleteValue(key, Text(valueName));
}

LONG RegCloseKey(HKEY key) { return Device::Current().Registry().CloseKey(key); }

std::u16string TakeRegistryNotice() { return Device::Current().Registry().TakeNotice(); }

// The fields are moved on to the store rather than copied at each step.
LONG RegMergeAsList(HKEY key, std::vector<std::u16string> fields) {
  return Device::Current().Registry().MergeAsList(key, std::move(fields));
}
