#include "RegistryMerge.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "FileText.h"

namespace {

// Far beyond any list's slots: a longer number names no slot.
constexpr std::size_t kMaxSlotDigits = 4;

// One record of a list: its fields' values, in the order of the fields.
using Record = std::vector<RegistryValue>;

std::vector<std::u16string> FoldAll(const std::vector<std::u16string>& fields) {
  std::vector<std::u16string> folded;
  for (const std::u16string& field : fields) folded.push_back(FoldCase(field));
  return folded;
}

std::u16string SlotName(const std::u16string& field, std::size_t slot) {
  std::u16string name = field;
  for (const char digit : std::to_string(slot)) name.push_back(static_cast<char16_t>(digit));
  return name;
}

// The slot of a value whose folded name is one of the folded fields followed by the slot's number
// as SlotName spells it.
std::optional<std::size_t> SlotOf(const std::u16string& name, const std::vector<std::u16string>& fields) {
  for (const std::u16string& field : fields) {
    const std::size_t digits = name.size() - field.size();
    if (name.size() <= field.size() || digits > kMaxSlotDigits || !name.starts_with(field)) continue;
    if (digits > 1 && name[field.size()] == u'0') continue;
    std::size_t slot = 0;
    bool number = true;
    for (std::size_t i = field.size(); i < name.size() && number; ++i) {
      number = name[i] >= u'0' && name[i] <= u'9';
      slot = slot * 10 + static_cast<std::size_t>(name[i] - u'0');
    }
    if (number) return slot;
  }
  return std::nullopt;
}

// No bytes, or only zeros (an empty text with its terminator).
bool IsEmpty(const RegistryValue& value) {
  return std::all_of(value.data.begin(), value.data.end(), [](BYTE byte) { return byte == 0; });
}

// The list in `key`: the records from slot 0 up to the first slot with a field missing or empty.
std::vector<Record> Records(const RegistryKey& key, const std::vector<std::u16string>& fields) {
  std::vector<Record> records;
  for (std::size_t slot = 0;; ++slot) {
    Record record;
    for (const std::u16string& field : fields) {
      const auto value = key.values.find(SlotName(field, slot));
      if (value == key.values.end() || IsEmpty(value->second)) return records;
      record.push_back(value->second);
    }
    records.push_back(std::move(record));
  }
}

bool SameRecord(const Record& a, const Record& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const RegistryValue& x, const RegistryValue& y) {
    return x.type == y.type && x.data == y.data;
  });
}

bool Holds(const std::vector<Record>& records, const Record& record) {
  return std::any_of(records.begin(), records.end(), [&](const Record& held) { return SameRecord(held, record); });
}

// One more than the highest slot of the list's fields in `key`.
std::size_t SlotCount(const RegistryKey& key, const std::vector<std::u16string>& fields) {
  std::size_t count = 0;
  for (const auto& [name, value] : key.values) {
    if (const std::optional<std::size_t> slot = SlotOf(name, fields)) count = std::max(count, *slot + 1);
  }
  return count;
}

// Writes into `file` the merge of the list as it was there (`before`), in `base` and in `ours`.
void MergeList(RegistryKey& file, const RegistryKey& before, const RegistryKey* base, const RegistryKey& ours,
               const std::vector<std::u16string>& fields) {
  const std::vector<std::u16string> folded = FoldAll(fields);
  std::vector<Record> merged = Records(ours, folded);
  const std::vector<Record> known = base != nullptr ? Records(*base, folded) : std::vector<Record>();
  for (Record& record : Records(before, folded)) {
    if (!Holds(merged, record) && !Holds(known, record)) merged.push_back(std::move(record));
  }
  const std::size_t slots = SlotCount(ours, folded);
  merged.resize(std::min(merged.size(), slots));

  std::erase_if(file.values, [&](const auto& entry) { return SlotOf(entry.first, folded).has_value(); });
  for (std::size_t slot = 0; slot < merged.size(); ++slot) {
    for (std::size_t f = 0; f < fields.size(); ++f) {
      RegistryValue value = merged[slot][f];
      value.name = SlotName(fields[f], slot);
      file.values.insert_or_assign(SlotName(folded[f], slot), std::move(value));
    }
  }
  for (const auto& [name, value] : ours.values) {
    const std::optional<std::size_t> slot = SlotOf(name, folded);
    if (slot && *slot >= merged.size()) file.values.insert_or_assign(name, value);
  }
}

}  // namespace

RegistryKeys::iterator AddRegistryKey(RegistryKeys& keys, const std::u16string& path) {
  return keys.try_emplace(FoldCase(path), RegistryKey{path, {}}).first;
}

void MergeRegistryChanges(RegistryKeys& file, const RegistryKeys& base, const RegistryKeys& ours,
                          const RegistryChanges& changes, const RegistryLists& lists) {
  for (const auto& [foldedPath, change] : changes) {
    RegistryKey& key = AddRegistryKey(file, change.path)->second;
    const RegistryKey before = key;
    const auto list = lists.find(foldedPath);
    const std::vector<std::u16string> fields =
        list != lists.end() ? FoldAll(list->second) : std::vector<std::u16string>();
    bool listChanged = false;
    for (const auto& [name, value] : change.values) {
      if (value) {
        key.values.insert_or_assign(name, *value);
      } else {
        key.values.erase(name);
      }
      listChanged = listChanged || SlotOf(name, fields).has_value();
    }
    const auto ourKey = ours.find(foldedPath);
    if (!listChanged || ourKey == ours.end()) continue;
    const auto baseKey = base.find(foldedPath);
    MergeList(key, before, baseKey != base.end() ? &baseKey->second : nullptr, ourKey->second, list->second);
  }
}
