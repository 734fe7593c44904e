// Pixel surfaces of the device and the clipped, translated view through which a context draws on
// one. Pixels are 0x00RRGGBB words; COLORREF values are converted at the edge.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/types.h"

inline constexpr std::uint32_t ToPixel(COLORREF color) {
  return (static_cast<std::uint32_t>(GetRValue(color)) << 16) | (static_cast<std::uint32_t>(GetGValue(color)) << 8) |
         GetBValue(color);
}

inline constexpr COLORREF ToColor(std::uint32_t pixel) {
  return RGB(static_cast<BYTE>(pixel >> 16), static_cast<BYTE>(pixel >> 8), static_cast<BYTE>(pixel));
}

class Surface {
 public:
  Surface(int width, int height, std::uint32_t fill = 0);

  int Width() const { return width_; }
  int Height() const { return height_; }
  RECT Bounds() const { return RECT{0, 0, width_, height_}; }
  std::uint32_t& At(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  std::uint32_t At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  std::vector<std::uint32_t>& Pixels() { return pixels_; }
  const std::vector<std::uint32_t>& Pixels() const { return pixels_; }

 private:
  int width_;
  int height_;
  std::vector<std::uint32_t> pixels_;
};

// Where a context draws: a surface (none: drawing is lost), the surface position of the context's
// origin, and the clip in surface coordinates. Every method takes context coordinates.
struct Canvas {
  Surface* surface = nullptr;
  POINT origin{0, 0};
  RECT clip{0, 0, 0, 0};

  // The clip in context coordinates.
  RECT Clip() const;
  // The same canvas clipped further to a rectangle.
  Canvas Clipped(const RECT& rect) const;
  bool Contains(int x, int y) const;
  void Fill(const RECT& rect, COLORREF color);
  // Mixes `color` into a pixel with a coverage of 0 to 255.
  void Blend(int x, int y, COLORREF color, int coverage);
  void Put(int x, int y, COLORREF color);
  std::optional<COLORREF> Get(int x, int y) const;
};
