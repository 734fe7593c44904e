#include "dialogs/BacklightKeeper.h"

#include <optional>

#include "platform/registry.h"
#include "platform/system.h"
#include "settings/SettingsKeys.h"

namespace {

// Read, write, create subkey, enumerate, notify.
constexpr DWORD kKeeperAccess = 0x2001F;

struct SavedSetting {
  const WCHAR* key;
  const WCHAR* value;
  DWORD keptOnValue;
  std::optional<DWORD> fallback;  // recorded instead when the value read is already keptOnValue
  bool keptOn = false;            // switched on and not yet restored
  std::optional<DWORD> saved;     // what the last switch-on read; none when the value was not there
};

SavedSetting Timeout{kBacklightKey, u"BatteryTimeout", KeepOnTimeout, RestoreFallbackTimeout, false, std::nullopt};
SavedSetting Mode{kScreenSaverKey, u"Mode", 1, std::nullopt, false, std::nullopt};

// A value as a record keeps it: not there at all, kept as missing, or kept with its data.
struct Recorded {
  bool present = false;
  bool missing = false;
  DWORD data = 0;
};

class OpenKey {
 public:
  // Creates the key unless told to open only one that exists.
  explicit OpenKey(const WCHAR* path, bool create = true) : key_(Open(path, create)) {}

  explicit operator bool() const { return static_cast<bool>(key_); }

  std::optional<DWORD> Read(const WCHAR* name) const {
    const Recorded value = ReadRecord(name);
    if (!value.present || value.missing) return std::nullopt;
    return value.data;
  }

  // A value of four bytes, or an empty one (what stands for a value that was missing).
  Recorded ReadRecord(const WCHAR* name) const {
    Recorded value;
    DWORD size = sizeof(value.data);
    DWORD type = 0;
    if (RegQueryValueExW(key_.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&value.data), &size) !=
            ERROR_SUCCESS ||
        (size != 0 && size != sizeof(value.data))) {
      return Recorded{};
    }
    value.present = true;
    value.missing = size == 0;
    return value;
  }

  void Write(const WCHAR* name, DWORD data) const {
    RegSetValueExW(key_.Get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof(data));
  }

  void WriteRecord(const WCHAR* name, std::optional<DWORD> data) const {
    if (data) {
      Write(name, *data);
    } else {
      RegSetValueExW(key_.Get(), name, 0, REG_NONE, nullptr, 0);
    }
  }

  void Delete(const WCHAR* name) const { RegDeleteValueW(key_.Get(), name); }

 private:
  static ScopedKey Open(const WCHAR* path, bool create) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    const LONG result = create ? RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                                 kKeeperAccess, nullptr, &key, &disposition)
                               : RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, kKeeperAccess, &key);
    return ScopedKey(result, key);
  }

  ScopedKey key_;
};

void KeepOn(SavedSetting& setting) {
  const OpenKey key(setting.key);
  if (!key) return;
  setting.saved = key.Read(setting.value);
  if (setting.fallback && setting.saved == setting.keptOnValue) setting.saved = setting.fallback;
  {
    // Kept, and saved when the key closes, before the device's value changes.
    const OpenKey record(kBacklightRecordKey);
    if (record) record.WriteRecord(setting.value, setting.saved);
  }
  key.Write(setting.value, setting.keptOnValue);
  setting.keptOn = true;
}

void ForgetRecord(const SavedSetting& setting) {
  const OpenKey record(kBacklightRecordKey);
  if (record) record.Delete(setting.value);
}

// Puts a value the keeper read back: a value that was not there is deleted again.
void PutBack(const OpenKey& key, const SavedSetting& setting, std::optional<DWORD> value) {
  if (value) {
    key.Write(setting.value, *value);
  } else {
    key.Delete(setting.value);
  }
}

// Puts back what the switch-on found, a value that was not there included: a value the keeper
// wrote must not outlive it, or the desktop's screen saver would stay off in every later session.
void Restore(SavedSetting& setting) {
  if (!setting.keptOn) return;
  const OpenKey key(setting.key);
  if (!key) return;
  PutBack(key, setting, setting.saved);
  setting.keptOn = false;
  ForgetRecord(setting);
}

void Recover(SavedSetting& setting) {
  Recorded recorded;
  {
    const OpenKey record(kBacklightRecordKey, false);
    if (!record) return;
    recorded = record.ReadRecord(setting.value);
  }
  if (!recorded.present) return;
  // A value the user set since then is theirs; only the keeper's own is undone.
  const OpenKey key(setting.key, false);
  if (key && key.Read(setting.value) == setting.keptOnValue) {
    PutBack(key, setting, recorded.missing ? std::nullopt : std::optional<DWORD>(recorded.data));
  }
  setting.keptOn = false;
  ForgetRecord(setting);
}

// The process whose keeper wrote the record: while it runs, the record is its own.
constexpr const WCHAR* kRecordOwner = u"Owner";

void SetRecordOwner(bool on) {
  const OpenKey record(kBacklightRecordKey);
  if (!record) return;
  if (on) {
    record.Write(kRecordOwner, GetCurrentProcessId());
  } else {
    record.Delete(kRecordOwner);
  }
}

}  // namespace

void SetBacklightKeeper(BOOL on) {
  if (on) SetRecordOwner(true);
  for (SavedSetting* setting : {&Timeout, &Mode}) {
    if (on) {
      KeepOn(*setting);
    } else {
      Restore(*setting);
    }
  }
  if (!on) SetRecordOwner(false);
}

void RecoverBacklightKeeper() {
  std::optional<DWORD> owner;
  {
    const OpenKey record(kBacklightRecordKey, false);
    if (!record) return;
    owner = record.Read(kRecordOwner);
  }
  // Another viewer that keeps the display lit now still needs its values.
  if (owner && *owner != GetCurrentProcessId() && IsProcessRunning(*owner)) return;
  for (SavedSetting* setting : {&Timeout, &Mode}) Recover(*setting);
  SetRecordOwner(false);
}
