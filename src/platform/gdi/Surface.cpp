/*
 * Surface owns a width-by-height grid of 32-bit pixels, and Canvas draws on one through an origin
 * offset and a clip rectangle kept in surface coordinates. Every drawing call adds the origin to
 * the caller's point, tests it against the clip and only then reaches the pixels through At,
 * converting colors with ToPixel and ToColor. Clipped copies a canvas with its clip narrowed, so
 * nested areas never widen what may be drawn.
 */
#include "platform/Surface.h"

#include <algorithm>

#include "platform/gdi.h"

// A negative size counts as zero, so the pixel buffer is empty rather than sized from a negative
// product.
Surface::Surface(int width, int height, std::uint32_t fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill) {}

// The clip is stored in surface coordinates; subtracting the origin gives it back in the caller's
// coordinates.
RECT Canvas::Clip() const {
  RECT rect = clip;
  OffsetRect(&rect, -origin.x, -origin.y);
  return rect;
}

Canvas Canvas::Clipped(const RECT& rect) const {
  Canvas clipped = *this;
  RECT onSurface = rect;
  OffsetRect(&onSurface, origin.x, origin.y);
  // With no overlap, IntersectRect leaves an empty clip, so the copy draws nothing.
  IntersectRect(&clipped.clip, &clip, &onSurface);
  return clipped;
}

bool Canvas::Contains(int x, int y) const {
  if (surface == nullptr) return false;
  const POINT point{x + origin.x, y + origin.y};
  return PtInRect(&clip, point) != FALSE;
}

void Canvas::Fill(const RECT& rect, COLORREF color) {
  if (surface == nullptr) return;
  RECT area = rect;
  OffsetRect(&area, origin.x, origin.y);
  // Only the part inside the clip is written; no overlap writes nothing.
  if (!IntersectRect(&area, &area, &clip)) return;
  const std::uint32_t pixel = ToPixel(color);
  for (int y = area.top; y < area.bottom; ++y) {
    std::fill_n(&surface->At(area.left, y), area.right - area.left, pixel);
  }
}

void Canvas::Blend(int x, int y, COLORREF color, int coverage) {
  if (coverage <= 0 || !Contains(x, y)) return;
  std::uint32_t& pixel = surface->At(x + origin.x, y + origin.y);
  if (coverage >= 255) {
    pixel = ToPixel(color);
    return;
  }
  const std::uint32_t over = ToPixel(color);
  std::uint32_t mixed = 0;
  for (int shift : {0, 8, 16}) {
    const int below = static_cast<int>((pixel >> shift) & 0xFF);
    const int above = static_cast<int>((over >> shift) & 0xFF);
    // Rounded mix per channel, e.g. coverage 128 of 255 over 0: (255*128 + 0 + 127) / 255 = 128;
    // the bits above 23 come out zero.
    const int channel = (above * coverage + below * (255 - coverage) + 127) / 255;
    mixed |= static_cast<std::uint32_t>(channel) << shift;
  }
  pixel = mixed;
}

void Canvas::Put(int x, int y, COLORREF color) {
  if (Contains(x, y)) surface->At(x + origin.x, y + origin.y) = ToPixel(color);
}

std::optional<COLORREF> Canvas::Get(int x, int y) const {
  if (!Contains(x, y)) return std::nullopt;
  return ToColor(surface->At(x + origin.x, y + origin.y));
}
