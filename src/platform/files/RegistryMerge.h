// The registry as keys and values, and how one viewer's save merges into a file that others may
// have saved meanwhile: only the values this viewer changed are written over the file's, and a
// list of records (the recent documents) is merged whole.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

struct RegistryValue {
  std::u16string name;  // as first written
  DWORD type;
  std::vector<BYTE> data;
};

struct RegistryKey {
  std::u16string path;                             // as first written; empty for HKEY_CURRENT_USER
  std::map<std::u16string, RegistryValue> values;  // by folded name
};

using RegistryKeys = std::map<std::u16string, RegistryKey>;  // by folded path

// One key's changes since the file was last read or written: each value set, or erased (none).
struct RegistryKeyChanges {
  std::u16string path;
  std::map<std::u16string, std::optional<RegistryValue>> values;  // by folded name
};

using RegistryChanges = std::map<std::u16string, RegistryKeyChanges>;  // by folded path

// The keys whose values FIELD0, FIELD1, ... form a list of records (by folded path): the fields as
// written.
using RegistryLists = std::map<std::u16string, std::vector<std::u16string>>;

// The key at `path` in `keys`, made (without the keys along its path) when missing.
RegistryKeys::iterator AddRegistryKey(RegistryKeys& keys, const std::u16string& path);

// Applies this viewer's `changes` to `file` (the keys as the file holds them now). A list key in
// which a field was changed is merged whole: this viewer's records (from `ours`) in its order,
// then the file's records that neither this viewer has nor `base` (the file as this viewer last
// read or wrote it) had, so another viewer's additions stay and this viewer's removals hold; as
// many as this viewer has slots, the rest of its slots written as this viewer wrote them.
void MergeRegistryChanges(RegistryKeys& file, const RegistryKeys& base, const RegistryKeys& ours,
                          const RegistryChanges& changes, const RegistryLists& lists);
