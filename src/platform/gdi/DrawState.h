// What a device context draws with: colours, background mode, the selected pen, brush and bitmap,
// the current position and the clip of a paint. Pens and brushes are kept by value, so a context
// keeps drawing with an object that was deleted while selected; a bitmap is shared.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/gdi.h"

class Surface;

// Pens, brushes and bitmaps are numbered apart from fonts and contexts; stock objects take their
// GetStockObject index above the base.
inline constexpr std::uintptr_t kDrawingObjectBase = 0x48000000;
// The 1x1 bitmap a memory context starts with.
inline constexpr std::uintptr_t kDefaultBitmapId = kDrawingObjectBase + 0x80;
inline constexpr std::uintptr_t kFirstDrawingObjectId = kDrawingObjectBase + 0x100;

inline HGDIOBJ DrawingHandle(std::uintptr_t id) { return reinterpret_cast<HGDIOBJ>(id); }

struct PenStyle {
  bool visible;  // false for PS_NULL
  int width;
  COLORREF color;
};

struct BrushStyle {
  bool visible;  // false for NULL_BRUSH
  COLORREF color;
};

struct DrawState {
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  HGDIOBJ pen = DrawingHandle(kDrawingObjectBase + BLACK_PEN);
  PenStyle penStyle{true, 1, RGB(0, 0, 0)};
  HGDIOBJ brush = DrawingHandle(kDrawingObjectBase + WHITE_BRUSH);
  BrushStyle brushStyle{true, RGB(255, 255, 255)};
  HGDIOBJ bitmap = DrawingHandle(kDefaultBitmapId);
  std::shared_ptr<Surface> surface;  // the selected bitmap's pixels; null: the default bitmap
  POINT position{0, 0};
  std::optional<RECT> paintClip;  // the update rectangle of a context from BeginPaint
};
