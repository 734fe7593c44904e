// The table behind file and search handles: checked, never reused, safe from any thread (the
// pagination workers open and read files on their own threads). An object stays alive while a
// call that found it is still using it, even if another thread closes its handle meanwhile.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/FileDescriptor.h"
#include "platform/file.h"

struct HandleObject {
  virtual ~HandleObject() = default;
};

struct OpenFile final : HandleObject {
  explicit OpenFile(UniqueFd descriptor) : fd(std::move(descriptor)) {}
  UniqueFd fd;
};

struct FileSearch final : HandleObject {
  explicit FileSearch(std::vector<WIN32_FIND_DATAW> found) : entries(std::move(found)) {}
  const std::vector<WIN32_FIND_DATAW> entries;
  std::atomic<std::size_t> next{1};  // the first entry went out with FindFirstFileW
};

class HandleTable {
 public:
  HANDLE Add(std::shared_ptr<HandleObject> object);

  template <typename T>
  std::shared_ptr<T> Find(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(FindAny(handle));
  }

  // Removes the handle when it names an object of type T (any object when T is HandleObject).
  template <typename T>
  bool Remove(HANDLE handle) {
    std::shared_ptr<HandleObject> removed;  // released after the lock, so closing never blocks others
    std::lock_guard lock(mutex_);
    auto it = objects_.find(Key(handle));
    if (it == objects_.end() || dynamic_cast<T*>(it->second.get()) == nullptr) return false;
    removed = std::move(it->second);
    objects_.erase(it);
    return true;
  }

 private:
  static std::uintptr_t Key(HANDLE handle) { return reinterpret_cast<std::uintptr_t>(handle); }
  std::shared_ptr<HandleObject> FindAny(HANDLE handle);

  std::mutex mutex_;
  std::map<std::uintptr_t, std::shared_ptr<HandleObject>> objects_;
  std::uintptr_t next_ = 0x100;
};

// The process's table of file and search handles.
HandleTable& FileHandles();
