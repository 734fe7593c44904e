// Bitmaps and the blits between contexts.
#include <cstring>
#include <optional>
#include <vector>

#include "DcDrawing.h"
#include "FontTable.h"
#include "GdiTable.h"
#include "platform/PngFiles.h"
#include "platform/gdi.h"

namespace {

// Every bitmap lookup and creation here goes through the current device's table.
GdiTable& Gdi() { return Device::Current().Gdi(); }

struct Area {
  int x;
  int y;
  int width;
  int height;
};

// The source pixels that land on each pixel of a destination `size`, nearest-neighbour, row by
// row; a pixel outside the source's surface or clip is absent.
using Block = std::vector<std::optional<COLORREF>>;

// Each destination pixel takes the source pixel under its centre: index = from + (2x + 1) *
// sourceSize / (2 * size). Shrinking 4 to 2 picks source columns 1 and 3, and equal sizes copy one
// to one. The 64-bit products keep large sizes from overflowing.
Block Sample(const Canvas& source, const Area& from, int width, int height) {
  Block block;
  block.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const int sy = from.y + static_cast<int>((2LL * y + 1) * from.height / (2LL * height));
    for (int x = 0; x < width; ++x) {
      const int sx = from.x + static_cast<int>((2LL * x + 1) * from.width / (2LL * width));
      block.push_back(source.Get(sx, sy));
    }
  }
  return block;
}

// Samples a device context or a bitmap; nullopt when `source` is neither.
std::optional<Block> SampleSource(HANDLE source, const Area& from, int width, int height) {
  std::optional<Block> block;
  // The handle is tried as a context first; when it is not a live context, `block` stays empty and
  // the handle is tried as a bitmap.
  Device::Current().Fonts().UseContext(static_cast<HDC>(source), [&](DeviceContext& context) {
    block = Sample(CanvasOf(context), from, width, height);
  });
  if (block) return block;
  std::shared_ptr<Surface> bitmap = Gdi().Bitmap(static_cast<HGDIOBJ>(source));
  if (!bitmap) return std::nullopt;
  // A bitmap is sampled whole, from its own origin, with its full bounds as the clip.
  return Sample(Canvas{bitmap.get(), {0, 0}, bitmap->Bounds()}, from, width, height);
}

BOOL Blit(HDC dst, const Area& to, HANDLE src, const Area& from, std::optional<COLORREF> transparent) {
  if (to.width <= 0 || to.height <= 0 || from.width <= 0 || from.height <= 0) return FALSE;
  // The source is read completely before anything is drawn, so a blit between overlapping areas of
  // one surface reads only the original pixels.
  const std::optional<Block> block = SampleSource(src, from, to.width, to.height);
  if (!block) return FALSE;
  return DrawOn(dst,
                [&](DrawState&, Canvas& canvas) {
                  auto pixel = block->begin();
                  for (int y = 0; y < to.height; ++y) {
                    for (int x = 0; x < to.width; ++x, ++pixel) {
                      // Absent source pixels are skipped. When `transparent` is empty, every
                      // present pixel differs from it and is drawn.
                      if (*pixel && *pixel != transparent) canvas.Put(to.x + x, to.y + y, **pixel);
                    }
                  }
                })
             ? TRUE
             : FALSE;
}

}  // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  // Only one plane of 32 bits per pixel is accepted.
  if (width <= 0 || height <= 0 || planes != 1 || bitsPerPixel != 32) return nullptr;
  Surface surface(width, height);
  if (bits != nullptr) {
    // `bits` must hold width * height words; the top byte of each is cleared to keep the
    // 0x00RRGGBB form.
    std::memcpy(surface.Pixels().data(), bits, surface.Pixels().size() * sizeof(std::uint32_t));
    for (std::uint32_t& pixel : surface.Pixels()) pixel &= 0xFFFFFF;
  }
  return Gdi().CreateBitmap(std::move(surface));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  // The context is only checked for being live; it does not shape the new bitmap.
  if (width <= 0 || height <= 0 || !Device::Current().Fonts().IsDc(dc)) return nullptr;
  return Gdi().CreateBitmap(Surface(width, height));
}

HBITMAP LoadBitmapFromFile(const std::filesystem::path& path) {
  std::optional<Surface> picture = ReadPng(path);
  return picture ? Gdi().CreateBitmap(std::move(*picture)) : nullptr;
}

// A null `out` returns the record size, and a short buffer returns 0. bmWidthBytes is width * 4,
// and bmBits is always null.
int GetBitmapObject(HGDIOBJ object, int size, LPVOID out) {
  const std::shared_ptr<Surface> bitmap = Gdi().Bitmap(object);
  if (!bitmap) return 0;
  if (out == nullptr) return sizeof(BITMAP);
  if (size < static_cast<int>(sizeof(BITMAP))) return 0;
  const BITMAP record{0, bitmap->Width(), bitmap->Height(), bitmap->Width() * 4, 1, 32, nullptr};
  std::memcpy(out, &record, sizeof(BITMAP));
  return sizeof(BITMAP);
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
  // Any raster operation other than SRCCOPY fails.
  if (rop != SRCCOPY) return FALSE;
  return Blit(dst, {x, y, width, height}, src, {srcX, srcY, width, height}, std::nullopt);
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth, int srcHeight,
                DWORD rop) {
  if (rop != SRCCOPY) return FALSE;
  return Blit(dst, {x, y, width, height}, src, {srcX, srcY, srcWidth, srcHeight}, std::nullopt);
}

BOOL TransparentImage(HDC dst, int x, int y, int width, int height, HANDLE src, int srcX, int srcY, int srcWidth,
                      int srcHeight, COLORREF transparent) {
  return Blit(dst, {x, y, width, height}, src, {srcX, srcY, srcWidth, srcHeight}, transparent);
}
