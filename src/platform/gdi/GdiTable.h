// The drawing objects of the device: the screen surface, pens, brushes and bitmaps. A handle is
// an id that is never reused, so a stale or foreign handle finds nothing. Every operation takes
// the table's lock; the table calls nothing outside itself while holding it, so it may be used
// under the font table's lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <variant>

#include "DrawState.h"
#include "platform/Surface.h"
#include "platform/device.h"

class GdiTable {
 public:
  explicit GdiTable(const DeviceProfile& profile);
  GdiTable(const GdiTable&) = delete;
  GdiTable& operator=(const GdiTable&) = delete;

  const std::shared_ptr<Surface>& Screen() const { return screen_; }
  // A new, white screen of that size; contexts drawing on the old one finish on it.
  void ResizeScreen(int width, int height);

  HPEN CreatePen(const PenStyle& pen);
  HBRUSH CreateBrush(COLORREF color);
  HBITMAP CreateBitmap(Surface pixels);
  // Null for an index that names no pen or brush.
  HGDIOBJ Stock(int index) const;
  // Stock objects are never deleted (true all the same); false for a handle that is none of ours.
  bool Delete(HGDIOBJ object);

  // Selects a pen, brush or bitmap (bitmaps only into memory contexts) and returns the object of
  // that kind it replaces; null when `object` cannot be selected.
  HGDIOBJ Select(DrawState& state, bool memoryContext, HGDIOBJ object);
  // A brush handle, or (HBRUSH)(COLOR_x + 1) for a system colour.
  std::optional<BrushStyle> Brush(HBRUSH brush);
  std::shared_ptr<Surface> Bitmap(HGDIOBJ object);

 private:
  using Object = std::variant<PenStyle, BrushStyle, std::shared_ptr<Surface>>;
  HGDIOBJ Add(Object object);

  std::mutex mutex_;
  std::shared_ptr<Surface> screen_;
  std::unordered_map<std::uintptr_t, Object> objects_;
  std::uintptr_t nextId_ = kFirstDrawingObjectId;
};

// GetObjectW for a bitmap: fills a BITMAP; 0 when `object` is no bitmap or `size` too small.
int GetBitmapObject(HGDIOBJ object, int size, LPVOID out);
