// Scoped owners of the device's drawing handles: each gives its handle back the one way the device
// takes it (DeleteObject, ReleaseDC, DeleteDC, or selecting again the object it replaced) when its
// scope ends, on every path out of it. Declare a context before the selections into it, and the
// objects before the selections of them, so that the selections end first.
#pragma once

#include <utility>

#include "platform/font.h"
#include "platform/types.h"

// Owns a font, pen, brush or bitmap and deletes it when it ends; null owns nothing.
template <typename Handle>
class ScopedGdiObject {
 public:
  ScopedGdiObject() = default;
  explicit ScopedGdiObject(Handle handle) : handle_(handle) {}
  ScopedGdiObject(ScopedGdiObject&& other) noexcept : handle_(other.Release()) {}
  ScopedGdiObject& operator=(ScopedGdiObject&& other) noexcept {
    Reset(other.Release());
    return *this;
  }
  ScopedGdiObject(const ScopedGdiObject&) = delete;
  ScopedGdiObject& operator=(const ScopedGdiObject&) = delete;
  ~ScopedGdiObject() { Reset(); }

  Handle Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  // Deletes the object held, if any, and holds `handle` instead.
  void Reset(Handle handle = nullptr) {
    const Handle old = std::exchange(handle_, handle);
    if (old != nullptr) DeleteObject(old);
  }
  // Gives the object up undeleted.
  Handle Release() { return std::exchange(handle_, nullptr); }

 private:
  Handle handle_ = nullptr;
};

using ScopedFont = ScopedGdiObject<HFONT>;
using ScopedPen = ScopedGdiObject<HPEN>;
using ScopedBitmap = ScopedGdiObject<HBITMAP>;

// Selects objects of one kind into a context; when it ends, the object that the first accepted
// selection replaced is selected again. A selection the device refuses (a dead handle) changes
// nothing and leaves nothing to restore.
class ScopedSelection {
 public:
  explicit ScopedSelection(HDC dc) : dc_(dc) {}
  ScopedSelection(HDC dc, HGDIOBJ object) : dc_(dc) { Select(object); }
  ScopedSelection(const ScopedSelection&) = delete;
  ScopedSelection& operator=(const ScopedSelection&) = delete;
  ~ScopedSelection() {
    if (previous_ != nullptr) SelectObject(dc_, previous_);
  }

  // Selects `object`, replacing the one this scope selected before, if any.
  void Select(HGDIOBJ object) {
    const HGDIOBJ replaced = SelectObject(dc_, object);
    if (previous_ == nullptr) previous_ = replaced;
  }

 private:
  HDC dc_;
  HGDIOBJ previous_ = nullptr;
};

// The context of a window (null: the screen's) from GetDC, released when it ends.
class ScopedDc {
 public:
  explicit ScopedDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  ScopedDc(const ScopedDc&) = delete;
  ScopedDc& operator=(const ScopedDc&) = delete;
  ~ScopedDc() {
    if (dc_ != nullptr) ReleaseDC(window_, dc_);
  }

  HDC Get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// A memory context like `like` (null: the screen's) from CreateCompatibleDC, deleted when it ends.
class ScopedMemoryDc {
 public:
  explicit ScopedMemoryDc(HDC like) : dc_(CreateCompatibleDC(like)) {}
  ScopedMemoryDc(const ScopedMemoryDc&) = delete;
  ScopedMemoryDc& operator=(const ScopedMemoryDc&) = delete;
  ~ScopedMemoryDc() {
    if (dc_ != nullptr) DeleteDC(dc_);
  }

  HDC Get() const { return dc_; }

 private:
  HDC dc_;
};
