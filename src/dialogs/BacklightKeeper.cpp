#include "dialogs/BacklightKeeper.h"

#include <optional>

#include "platform/registry.h"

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

class OpenKey {
 public:
  explicit OpenKey(const WCHAR* path) {
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, kKeeperAccess, nullptr, &key_,
                        &disposition) != ERROR_SUCCESS) {
      key_ = nullptr;
    }
  }
  ~OpenKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;

  explicit operator bool() const { return key_ != nullptr; }

  std::optional<DWORD> Read(const WCHAR* name) const {
    DWORD data = 0;
    DWORD size = sizeof(data);
    DWORD type = 0;
    if (RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS ||
        size != sizeof(data)) {
      return std::nullopt;
    }
    return data;
  }

  void Write(const WCHAR* name, DWORD data) const {
    RegSetValueExW(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof(data));
  }

  void Delete(const WCHAR* name) const { RegDeleteValueW(key_, name); }

 private:
  HKEY key_ = nullptr;
};

void KeepOn(SavedSetting& setting) {
  const OpenKey key(setting.key);
  if (!key) return;
  setting.saved = key.Read(setting.value);
  if (setting.fallback && setting.saved == setting.keptOnValue) setting.saved = setting.fallback;
  key.Write(setting.value, setting.keptOnValue);
  setting.keptOn = true;
}

// Puts back what the switch-on found, a value that was not there included: a value the keeper
// wrote must not outlive it, or the desktop's screen saver would stay off in every later session.
void Restore(SavedSetting& setting) {
  if (!setting.keptOn) return;
  const OpenKey key(setting.key);
  if (!key) return;
  if (setting.saved) {
    key.Write(setting.value, *setting.saved);
  } else {
    key.Delete(setting.value);
  }
  setting.keptOn = false;
}

}  // namespace

void SetBacklightKeeper(BOOL on) {
  for (SavedSetting* setting : {&Timeout, &Mode}) {
    if (on) {
      KeepOn(*setting);
    } else {
      Restore(*setting);
    }
  }
}
