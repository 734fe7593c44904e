// HKEY_CURRENT_USER of the device, kept in one text file in the config folder. The Reg* calls of
// registry.h reach it through Device::Current().Registry(). Safe to call from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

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
  // What the user is to be told, once: a damaged file set aside, settings that cannot be saved.
  // Empty when there is nothing new to tell.
  std::u16string TakeNotice();

 private:
  struct Value {
    std::u16string name;  // as first written
    DWORD type;
    std::vector<BYTE> data;
  };
  struct Key {
    std::u16string path;                     // as first written; empty for HKEY_CURRENT_USER
    std::map<std::u16string, Value> values;  // by folded name
  };
  using KeyMap = std::map<std::u16string, Key>;  // by folded path

  KeyMap::iterator KeyOf(HKEY key);
  LONG Resolve(HKEY parent, std::u16string_view subKey, bool create, KeyMap::iterator* found, bool* created);
  HKEY NewHandle(const std::u16string& foldedPath);
  KeyMap::iterator AddKey(const std::u16string& path);
  void Load();
  bool LoadLine(std::string_view line, KeyMap::iterator* section);
  std::string Serialize() const;
  // Writes the whole registry atomically; on failure errno tells why and the old file stands.
  bool Save();
  // Says on standard error, and keeps for TakeNotice, that changes cannot be saved (errno tells
  // why); only the first time.
  void TellSaveFailed();

  std::mutex mutex_;
  std::filesystem::path file_;
  KeyMap keys_;
  std::map<std::uintptr_t, std::u16string> handles_;  // open key -> folded path
  std::uintptr_t nextHandle_ = 0x1000;
  bool dirty_ = false;
  bool saveFailureTold_ = false;
  std::u16string notice_;
};
