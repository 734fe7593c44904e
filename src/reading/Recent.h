// The recent-documents list: up to four documents, newest first, kept in the registry under the
// viewer's key (subkey Recent) and shown as a pop-up menu.
#pragma once

#include <cstdint>

#include "layout/MyString.h"
#include "platform/types.h"

// Most entries kept; the registry form has RecentSlots slots all the same.
inline constexpr std::int32_t RecentCapacity = 4;
inline constexpr std::int32_t RecentSlots = 8;

// One entry: the name shown in the menu and the path that opens the document again.
class CRecentItem {
 public:
  CRecentItem() = default;
  CRecentItem(const CRecentItem&) = default;
  CRecentItem& operator=(const CRecentItem&) = default;
  virtual ~CRecentItem() = default;

  CMyString GetName() const { return name_; }
  CMyString GetLocation() const { return location_; }
  void SetName(const CMyString& name) { name_ = name; }
  void SetLocation(const CMyString& location) { location_ = location; }

 private:
  CMyString name_;
  CMyString location_;
};

class CRecent {
 public:
  virtual ~CRecent() = default;

  // Puts the document first (a known location trades places with entry 0); returns the count.
  std::int32_t Add(const CMyString& location, const CMyString& name);
  // 0; -5 when the key cannot be opened or created; -7 when an entry cannot be written.
  std::int32_t Save() const;
  // 0; -5 when the key cannot be opened or created; -6 when a value cannot be read (the entries
  // read so far stay). Stops at the first slot with an empty name or location.
  std::int32_t Load();
  void Clear() { count_ = 0; }
  // Takes entry `index` out; the later ones move up.
  void Remove(std::int32_t index);

  // Empty for an index outside the list.
  CMyString GetName(std::int32_t index) const;
  CMyString GetLocation(std::int32_t index) const;
  std::int32_t GetCount() const { return count_; }
  std::int32_t GetCapacity() const { return capacity_; }

 private:
  CRecentItem items_[RecentSlots];
  std::int32_t count_ = 0;
  std::int32_t capacity_ = RecentCapacity;
};

// The list with its "Recent" pop-up menu: entry i has command 12548 + i, then a
// separator and "Clear Recent". The menu owns the pop-up until it is destroyed.
class CRecentMenu {
 public:
  CRecentMenu() = default;
  CRecentMenu(const CRecentMenu&) = delete;
  CRecentMenu& operator=(const CRecentMenu&) = delete;
  virtual ~CRecentMenu();

  // Add, Save, then a new pop-up (the previous one is destroyed: take it out of any menu first).
  // Returns the count.
  std::int32_t AddDocument(const CMyString& location, const CMyString& name);
  // Loads the list and builds the pop-up when it holds an entry; returns the list's Load result.
  std::int32_t Load();
  std::int32_t Save() const { return list_.Save(); }
  // Empties the list and destroys the pop-up; the registry keeps the old entries until saved.
  void Clear();
  // Remove, Save, then the pop-up again (none when the list is empty: take it out of any menu first).
  void RemoveDocument(std::int32_t index);

  CMyString GetName(std::int32_t index) const { return list_.GetName(index); }
  CMyString GetLocation(std::int32_t index) const { return list_.GetLocation(index); }
  std::int32_t GetCount() const { return list_.GetCount(); }
  // The pop-up, or null while the list has none.
  HMENU GetPopup() const { return popup_; }
  // Whether the pop-up is inserted as the last entry of the "File" menu.
  bool IsAttached() const { return attached_; }
  void SetAttached(bool attached) { attached_ = attached; }

 private:
  void BuildPopup();
  void DestroyPopup();

  CRecent list_;
  HMENU popup_ = nullptr;
  bool attached_ = false;
};
