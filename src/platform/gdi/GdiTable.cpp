/*
 * Keeps pens, brushes and bitmaps in one map keyed by id, with the screen surface beside it. The
 * constructor fills the stock slots at kDrawingObjectBase plus each GetStockObject index, plus a
 * 1-by-1 default bitmap. Later objects take their ids from nextId_. Select copies a pen's or
 * brush's style into the caller's DrawState, or points that state at a bitmap's surface, so
 * drawing reads the state rather than the map.
 */
#include "GdiTable.h"

#include <utility>

#include "platform/colors.h"
#include "platform/gdi.h"

namespace {

std::uintptr_t Id(const void* handle) { return reinterpret_cast<std::uintptr_t>(handle); }

// Stock ids form the range below the first counted id; Delete never erases them.
bool IsStock(std::uintptr_t id) { return id >= kDrawingObjectBase && id < kFirstDrawingObjectId; }

// System colour indices that (HBRUSH)(COLOR_x + 1) can name.
constexpr std::uintptr_t kSystemColorBrushes = 32;

}  // namespace

GdiTable::GdiTable(const DeviceProfile& profile)
    : screen_(std::make_shared<Surface>(profile.screenWidth, profile.screenHeight, 0xFFFFFF)) {
  auto stock = [&](int index, Object object) { objects_.emplace(kDrawingObjectBase + index, std::move(object)); };
  stock(WHITE_BRUSH, BrushStyle{true, RGB(255, 255, 255)});
  stock(LTGRAY_BRUSH, BrushStyle{true, RGB(192, 192, 192)});
  stock(GRAY_BRUSH, BrushStyle{true, RGB(128, 128, 128)});
  stock(DKGRAY_BRUSH, BrushStyle{true, RGB(64, 64, 64)});
  stock(BLACK_BRUSH, BrushStyle{true, RGB(0, 0, 0)});
  stock(NULL_BRUSH, BrushStyle{false, RGB(0, 0, 0)});
  stock(WHITE_PEN, PenStyle{true, 1, RGB(255, 255, 255)});
  stock(BLACK_PEN, PenStyle{true, 1, RGB(0, 0, 0)});
  stock(NULL_PEN, PenStyle{false, 1, RGB(0, 0, 0)});
  objects_.emplace(kDefaultBitmapId, std::make_shared<Surface>(1, 1));
}

HGDIOBJ GdiTable::Add(Object object) {
  std::lock_guard lock(mutex_);
  const std::uintptr_t id = nextId_++;
  objects_.emplace(id, std::move(object));
  return DrawingHandle(id);
}

void GdiTable::ResizeScreen(int width, int height) {
  std::lock_guard lock(mutex_);
  screen_ = std::make_shared<Surface>(width, height, 0xFFFFFF);
}

HPEN GdiTable::CreatePen(const PenStyle& pen) { return static_cast<HPEN>(Add(pen)); }

HBRUSH GdiTable::CreateBrush(COLORREF color) { return static_cast<HBRUSH>(Add(BrushStyle{true, color})); }

HBITMAP GdiTable::CreateBitmap(Surface pixels) {
  return static_cast<HBITMAP>(Add(std::make_shared<Surface>(std::move(pixels))));
}

HGDIOBJ GdiTable::Stock(int index) const {
  // Only WHITE_BRUSH through NULL_PEN have stock handles here, and the constructor makes each of
  // them; the default bitmap has none.
  if (index < WHITE_BRUSH || index > NULL_PEN) return nullptr;
  return DrawingHandle(kDrawingObjectBase + static_cast<std::uintptr_t>(index));
}

bool GdiTable::Delete(HGDIOBJ object) {
  std::lock_guard lock(mutex_);
  // A stock id reports true when present but is left in the map.
  if (IsStock(Id(object))) return objects_.contains(Id(object));
  return objects_.erase(Id(object)) > 0;
}

HGDIOBJ GdiTable::Select(DrawState& state, bool memoryContext, HGDIOBJ object) {
  std::lock_guard lock(mutex_);
  auto found = objects_.find(Id(object));
  if (found == objects_.end()) return nullptr;
  HGDIOBJ previous = nullptr;
  if (const auto* pen = std::get_if<PenStyle>(&found->second)) {
    previous = std::exchange(state.pen, object);
    state.penStyle = *pen;
  } else if (const auto* brush = std::get_if<BrushStyle>(&found->second)) {
    previous = std::exchange(state.brush, object);
    state.brushStyle = *brush;
  } else if (memoryContext) {
    previous = std::exchange(state.bitmap, object);
    // The context shares the surface, so deleting the bitmap handle leaves it drawing on the same
    // pixels.
    state.surface = std::get<std::shared_ptr<Surface>>(found->second);
  }
  return previous;
}

std::optional<BrushStyle> GdiTable::Brush(HBRUSH brush) {
  // Handle 6, i.e. (HBRUSH)(COLOR_x + 1) with COLOR_x = 5, gives GetSysColor(5); this needs no
  // map, so it is answered before locking.
  if (Id(brush) > 0 && Id(brush) <= kSystemColorBrushes) {
    return BrushStyle{true, GetSysColor(static_cast<int>(Id(brush) - 1))};
  }
  std::lock_guard lock(mutex_);
  auto found = objects_.find(Id(brush));
  if (found == objects_.end()) return std::nullopt;
  const auto* style = std::get_if<BrushStyle>(&found->second);
  // A handle that names a pen or bitmap yields nullopt.
  return style != nullptr ? std::optional<BrushStyle>(*style) : std::nullopt;
}

std::shared_ptr<Surface> GdiTable::Bitmap(HGDIOBJ object) {
  std::lock_guard lock(mutex_);
  auto found = objects_.find(Id(object));
  if (found == objects_.end()) return nullptr;
  const auto* surface = std::get_if<std::shared_ptr<Surface>>(&found->second);
  return surface != nullptr ? *surface : nullptr;
}
