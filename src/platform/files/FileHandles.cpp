/*
 * Hands out handles as rising keys taken from next_ under the mutex, and finds them under the same
 * lock, returning a shared owner.
 */
#include "FileHandles.h"

HANDLE HandleTable::Add(std::shared_ptr<HandleObject> object) {
  std::lock_guard lock(mutex_);
  const std::uintptr_t key = next_++;
  objects_.emplace(key, std::move(object));
  return reinterpret_cast<HANDLE>(key);
}

std::shared_ptr<HandleObject> HandleTable::FindAny(HANDLE handle) {
  std::lock_guard lock(mutex_);
  auto it = objects_.find(Key(handle));
  return it == objects_.end() ? nullptr : it->second;
}

HandleTable& FileHandles() {
  static HandleTable table;
  return table;
}
