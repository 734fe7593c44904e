// The device registry: HKEY_CURRENT_USER, kept in one human-readable text file in the config
// folder (`registry`). String data is kept as the raw bytes written; the file is replaced
// atomically (a temporary file of its own, fsync, rename) when a key that was changed is closed,
// saves of several viewers taking turns and merging. A damaged file loads what can be read, is
// set aside as `registry.bad` and says so on standard error; a save that fails says so there the
// first time.
#pragma once

#include <string>
#include <vector>

#include "platform/file.h"  // the error codes
#include "platform/types.h"

inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001));

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;
inline constexpr DWORD KEY_QUERY_VALUE = 0x0001;
inline constexpr DWORD KEY_SET_VALUE = 0x0002;
inline constexpr DWORD KEY_READ = 0x20019;
inline constexpr DWORD KEY_WRITE = 0x20006;
inline constexpr DWORD KEY_ALL_ACCESS = 0xF003F;

// Keys live under HKEY_CURRENT_USER only; subkey paths are separated by backslashes; key and value
// names compare without regard to case and keep the case in which they were first written. As on
// the device, the requested access rights are not checked. RegCreateKeyExW creates the missing
// keys along the path; RegOpenKeyExW fails with ERROR_FILE_NOT_FOUND when the key is missing.
LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options, DWORD access,
                     LPVOID security, HKEY* result, DWORD* disposition);
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, DWORD access, HKEY* result);
// With null data, reports the type and size only. ERROR_MORE_DATA when the buffer is too small,
// with the size needed in *dataSize.
LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize);
// REG_SZ and other data are stored as the bytes given, whatever their length; REG_DWORD needs exactly
// four bytes (else ERROR_INVALID_PARAMETER).
LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);
// Removes the value `valueName` of `key`: ERROR_FILE_NOT_FOUND when there is none.
LONG RegDeleteValueW(HKEY key, LPCWSTR valueName);
// Closing a key after any change to the registry writes the whole file; a failed write returns
// ERROR_WRITE_FAULT, leaves the previous file whole and keeps the changes for the next write (the
// device writes them at the latest when it ends).
LONG RegCloseKey(HKEY key);

// Owns a key opened or created with the calls above and closes it when it ends; null owns nothing.
class ScopedKey {
 public:
  // The key a call gave, kept only when the call succeeded.
  ScopedKey(LONG result, HKEY key) : key_(result == ERROR_SUCCESS ? key : nullptr) {}
  ~ScopedKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  ScopedKey(const ScopedKey&) = delete;
  ScopedKey& operator=(const ScopedKey&) = delete;

  HKEY Get() const { return key_; }
  explicit operator bool() const { return key_ != nullptr; }

 private:
  HKEY key_;
};

// A device call without a Win32 counterpart: the values of `key` named after `fields` with a slot
// number (Name0, Location0, Name1, ...) form one list, a record per slot, that ends at the first
// slot with a field missing or empty (zeros only). When viewers sharing the settings save at once,
// such a list is merged whole: this viewer's records in its order, then those another viewer added
// meanwhile, as many as this viewer has slots. Other values are merged one by one: a save writes
// only the values this viewer changed over what the file holds.
LONG RegMergeAsList(HKEY key, std::vector<std::u16string> fields);

// A device call without a Win32 counterpart: what the user is to be told of the settings file, each
// thing once (a damaged file set aside, settings that cannot be saved), as message text; empty
// when there is nothing new. Standard error has been told already.
std::u16string TakeRegistryNotice();
