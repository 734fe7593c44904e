// HKEY_CURRENT_USER of the device, kept in one text file in the config folder. The Reg* calls of
// registry.h reach it through Device::Current().Registry(). Safe to call from any thread, and
// several stores (viewers) may share one file: saves take turns and merge (RegistryMerge.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "RegistryMerge.h"
#include "platform/registry.h"

class RegistryStore {
 public:
  // Loads the file; a missing file is an empty registry. A damaged one loads what can be read and
  // is set aside as "<file>.bad", so the next save neither loses nor repeats its unreadable lines.
  explicit RegistryStore(std::filesystem::path file);
  // Writes changes that are not yet in the file.
  ~RegistryStore();
  RegistryStore(const RegistryStore&) = delete;
  RegistryStore& operator=(const RegistryStore&) = delete;

  LONG CreateKey(HKEY parent, std::u16string_view subKey, HKEY* result, DWORD* disposition);
  LONG OpenKey(HKEY parent, std::u16string_view subKey, HKEY* result);
  LONG QueryValue(HKEY key, std::u16string_view name, DWORD* type, BYTE* data, DWORD* dataSize);
  LONG SetValue(HKEY key, std::u16string_view name, DWORD type, const BYTE* data, DWORD dataSize);
  LONG DeleteValue(HKEY key, std::u16string_view name);
  LONG CloseKey(HKEY key);
  // The values of `key` named FIELD0, FIELD1, ... for `fields` form one list of records, merged
  // whole when the file is saved.
  LONG MergeAsList(HKEY key, std::vector<std::u16string> fields);
  // What the user is to be told, once: a damaged file set aside, settings that cannot be saved.
  // Empty when there is nothing new to tell.
  std::u16string TakeNotice();

 private:
  using KeyMap = RegistryKeys;

  KeyMap::iterator KeyOf(HKEY key);
  LONG Resolve(HKEY parent, std::u16string_view subKey, bool create, KeyMap::iterator* found, bool* created);
  HKEY NewHandle(const std::u16string& foldedPath);
  KeyMap::iterator AddKey(const std::u16string& path);
  // Records that this store changed the value `foldedName` of `key` (erased when `value` is null).
  void NoteChange(KeyMap::iterator key, const std::u16string& foldedName, const RegistryValue* value);
  void Load();
  // Under the lock beside the file, reads what the file holds now, merges this store's changes
  // into it and replaces the file atomically; this store then holds what was written. On failure
  // errno tells why, the old file stands and the changes stay pending.
  bool Save();
  // Says on standard error, and keeps for TakeNotice, that changes cannot be saved (errno tells
  // why); only the first time.
  void TellSaveFailed();

  std::mutex mutex_;
  std::filesystem::path file_;
  KeyMap keys_;
  KeyMap base_;  // the file as this store last read or wrote it
  RegistryChanges changes_;
  RegistryLists lists_;
  std::map<std::uintptr_t, std::u16string> handles_;  // open key -> folded path
  std::uintptr_t nextHandle_ = 0x1000;
  bool saveFailureTold_ = false;
  std::u16string notice_;
};
