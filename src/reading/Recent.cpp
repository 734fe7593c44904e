/*
 * Keeps the recent documents in an array with the newest first, stores them as numbered Name and
 * Location values under the Recent subkey of the settings key, and mirrors them in a pop-up menu.
 * CRecent holds the entries; CRecentMenu wraps one CRecent and, after each change, saves it and
 * builds the pop-up again. Save and Load each open the key through RecentKey, which closes it when
 * it goes out of scope. Save writes every slot past the count as empty, and Load stops at the
 * first empty name or location, so the two agree on where the list ends.
 */
#include "reading/Recent.h"

#include <array>
#include <string>
#include <utility>

#include "platform/menu.h"
#include "platform/registry.h"
#include "resources/CommandIds.h"
#include "settings/SettingsKeys.h"

namespace {

// Registry values of 4095 bytes at most: the buffer also holds the terminator.
constexpr DWORD kValueBufferSize = 4096;

std::u16string RecentKeyPath() { return std::u16string(kSettingsRootKey) + u"\\Recent"; }

// "Name" or "Location" followed by the slot in decimal.
std::u16string SlotValueName(std::u16string_view prefix, int slot) {
  std::u16string name(prefix);
  // std::to_string gives ASCII digits, widened one by one to UTF-16: prefix Name with slot 3 gives
  // Name3.
  for (char digit : std::to_string(slot)) name.push_back(static_cast<char16_t>(digit));
  return name;
}

// HKEY_CURRENT_USER's Recent key, opened or created; closed when it goes unless Close came first.
class RecentKey {
 public:
  RecentKey() {
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, RecentKeyPath().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                        &disposition) != ERROR_SUCCESS) {
      // A failed open leaves key_ null, which Save and Load report as -5.
      key_ = nullptr;
      return;
    }
    // Viewers that save at once keep each other's documents in the list.
    RegMergeAsList(key_, {u"Name", u"Location"});
  }
  RecentKey(const RecentKey&) = delete;
  RecentKey& operator=(const RecentKey&) = delete;
  ~RecentKey() { Close(); }

  HKEY Get() const { return key_; }
  // False when the changes could not be written out.
  bool Close() {
    // Already closed, or never opened: there is nothing to write, so it counts as success.
    if (key_ == nullptr) return true;
    const bool written = RegCloseKey(key_) == ERROR_SUCCESS;
    key_ = nullptr;
    return written;
  }

 private:
  HKEY key_ = nullptr;
};

// The text as raw 8-bit bytes with one zero byte after it.
bool WriteText(HKEY key, const std::u16string& name, const CMyString& text) {
  static constexpr char kEmpty[1] = {'\0'};
  // A text with no characters is stored as a single zero byte.
  const char* bytes = text.Text() != nullptr ? text.Text() : kEmpty;
  // The stored size counts the zero byte: a five-character text takes six bytes.
  const DWORD size = static_cast<DWORD>(text.Length()) + 1;
  return RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(bytes), size) == ERROR_SUCCESS;
}

// The value's bytes up to their first zero; false when it cannot be read.
bool ReadText(HKEY key, const std::u16string& name, std::array<char, kValueBufferSize>& buffer) {
  DWORD type = REG_NONE;
  // One byte short of the buffer, so the terminator written below always fits, even for a value
  // that fills the space allowed.
  DWORD size = kValueBufferSize - 1;
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
      ERROR_SUCCESS) {
    return false;
  }
  buffer[size] = '\0';
  return true;
}

}  // namespace

std::int32_t CRecent::Add(const CMyString& location, const CMyString& name) {
  for (std::int32_t i = 0; i < count_; ++i) {
    if (!CMyString::IsEqual(items_[i].GetLocation(), location)) continue;
    // A known location trades places with entry 0 instead of shifting the others, and its stored
    // name is kept, not replaced.
    if (i > 0) std::swap(items_[0], items_[i]);
    return count_;
  }
  const bool full = count_ >= capacity_;
  // Entries move down one slot, starting from the back; when full, the shift starts at the last
  // slot, so the oldest entry is overwritten. With count 4 and capacity 4, slots 2, 1 and 0 move
  // to 3, 2 and 1, and the count stays 4.
  for (std::int32_t k = full ? capacity_ - 1 : count_; k > 0; --k) items_[k] = items_[k - 1];
  items_[0].SetName(name);
  items_[0].SetLocation(location);
  if (!full) ++count_;
  return count_;
}

std::int32_t CRecent::Save() const {
  RecentKey key;
  if (key.Get() == nullptr) return -5;
  for (std::int32_t i = 0; i < count_; ++i) {
    if (!WriteText(key.Get(), SlotValueName(u"Name", i), items_[i].GetName()) ||
        !WriteText(key.Get(), SlotValueName(u"Location", i), items_[i].GetLocation())) {
      // The first failed write ends the save; RecentKey still closes the key.
      return -7;
    }
  }
  const CMyString empty;
  // Slots from the count up to RecentSlots are blanked, so Load, which stops at the first empty
  // name, picks up no older entries; failures here are not reported.
  for (std::int32_t i = count_; i < RecentSlots; ++i) {
    WriteText(key.Get(), SlotValueName(u"Name", i), empty);
    WriteText(key.Get(), SlotValueName(u"Location", i), empty);
  }
  // The result also depends on the close, since that is when the changes are written out.
  return key.Close() ? 0 : -7;
}

std::int32_t CRecent::Load() {
  RecentKey key;
  if (key.Get() == nullptr) return -5;
  // The count is rebuilt from what is read; a -6 return leaves it covering the entries read so
  // far.
  count_ = 0;
  std::array<char, kValueBufferSize> buffer{};
  // Only capacity_ slots are read, though Save writes RecentSlots.
  for (std::int32_t i = 0; i < capacity_; ++i) {
    if (!ReadText(key.Get(), SlotValueName(u"Name", i), buffer)) return -6;
    if (buffer[0] == '\0') return 0;
    items_[i].SetName(CMyString(buffer.data()));
    if (!ReadText(key.Get(), SlotValueName(u"Location", i), buffer)) return -6;
    // A name with an empty location ends the list there as well, and that entry is not counted.
    if (buffer[0] == '\0') return 0;
    items_[i].SetLocation(CMyString(buffer.data()));
    ++count_;
  }
  return 0;
}

CMyString CRecent::GetName(std::int32_t index) const {
  return index >= 0 && index < count_ ? items_[index].GetName() : CMyString();
}

CMyString CRecent::GetLocation(std::int32_t index) const {
  return index >= 0 && index < count_ ? items_[index].GetLocation() : CMyString();
}

CRecentMenu::~CRecentMenu() { DestroyPopup(); }

std::int32_t CRecentMenu::AddDocument(const CMyString& location, const CMyString& name) {
  const std::int32_t count = list_.Add(location, name);
  // The save result is not checked; the list in memory and the pop-up change either way.
  list_.Save();
  BuildPopup();
  return count;
}

std::int32_t CRecentMenu::Load() {
  const std::int32_t result = list_.Load();
  // An empty list leaves the pop-up as it was.
  if (list_.GetCount() > 0) BuildPopup();
  return result;
}

void CRecentMenu::Clear() {
  list_.Clear();
  DestroyPopup();
  // The pop-up is gone, so it can no longer be attached to the File menu.
  attached_ = false;
}

void CRecent::Remove(std::int32_t index) {
  if (index < 0 || index >= count_) return;
  // Entries after index move up one; the last slot keeps an old copy that lies outside the count.
  for (std::int32_t k = index; k + 1 < count_; ++k) items_[k] = items_[k + 1];
  --count_;
}

void CRecentMenu::RemoveDocument(std::int32_t index) {
  list_.Remove(index);
  list_.Save();
  if (list_.GetCount() > 0) {
    BuildPopup();
  } else {
    DestroyPopup();
  }
}

void CRecentMenu::BuildPopup() {
  // The previous pop-up is destroyed first, so its handle must already be out of any menu.
  DestroyPopup();
  popup_ = CreatePopupMenu();
  if (popup_ == nullptr) return;
  const std::int32_t count = list_.GetCount();
  for (std::int32_t i = 0; i < count; ++i) {
    CMyString name = list_.GetName(i);
    const WCHAR* caption = name.GetWide();
    // Menu positions match list indices, so a command minus IDM_RECENT_FIRST gives the entry's
    // index.
    InsertMenuW(popup_, static_cast<UINT>(i), MF_BYPOSITION | MF_STRING, IDM_RECENT_FIRST + static_cast<UINT>(i),
                caption != nullptr ? caption : u"");
  }
  // The separator and Clear Recent come after the entries, at positions count and count + 1.
  InsertMenuW(popup_, static_cast<UINT>(count), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
  InsertMenuW(popup_, static_cast<UINT>(count) + 1, MF_BYPOSITION | MF_STRING, IDM_CLEAR_RECENT, u"Clear Recent");
}

void CRecentMenu::DestroyPopup() {
  if (popup_ != nullptr) DestroyMenu(popup_);
  popup_ = nullptr;
}
