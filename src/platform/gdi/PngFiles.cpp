/*
 * Reads and writes PNG files as Surfaces through libpng's simplified png_image API. PngImage owns
 * the png_image and frees it in its destructor, so every early return releases what libpng holds.
 * Reading decodes straight into the surface's pixels as BGRA and then clears the alpha byte,
 * leaving 0x00RRGGBB words. Writing unpacks each pixel into three RGB bytes and drops the top
 * byte.
 */
#include "platform/PngFiles.h"

#include <png.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace {

// Frees what libpng holds for an image, whichever way the read or write ends.
class PngImage {
 public:
  // libpng rejects a png_image whose version is not set before the first call.
  PngImage() { image_.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image_); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
  png_image* operator->() { return &image_; }
  png_image* get() { return &image_; }

 private:
  png_image image_{};
};

}  // namespace

std::optional<Surface> ReadPng(const std::filesystem::path& path) {
  PngImage image;
  if (!png_image_begin_read_from_file(image.get(), path.c_str())) return std::nullopt;
  image->format = PNG_FORMAT_BGRA;
  Surface surface(static_cast<int>(image->width), static_cast<int>(image->height));
  // BGRA bytes are 0xAARRGGBB words on a little-endian machine; the alpha byte is masked off.
  static_assert(std::endian::native == std::endian::little);
  // A row stride of 0 makes libpng use the packed row width, so rows land back to back in
  // Pixels().
  if (!png_image_finish_read(image.get(), nullptr, surface.Pixels().data(), 0, nullptr)) return std::nullopt;
  // For example, 0x80FF0000 becomes 0x00FF0000.
  for (std::uint32_t& pixel : surface.Pixels()) pixel &= 0xFFFFFF;
  return surface;
}

bool WritePng(const std::filesystem::path& path, const Surface& surface, std::string* reason) {
  std::vector<png_byte> rgb;
  rgb.reserve(surface.Pixels().size() * 3);
  for (std::uint32_t pixel : surface.Pixels()) {
    // A pixel 0x00123456 gives the bytes 0x12, 0x34, 0x56 in R, G, B order.
    rgb.push_back(static_cast<png_byte>(pixel >> 16));
    rgb.push_back(static_cast<png_byte>(pixel >> 8));
    rgb.push_back(static_cast<png_byte>(pixel));
  }
  PngImage image;
  image->width = static_cast<png_uint_32>(surface.Width());
  image->height = static_cast<png_uint_32>(surface.Height());
  image->format = PNG_FORMAT_RGB;
  if (png_image_write_to_file(image.get(), path.c_str(), 0, rgb.data(), 0, nullptr) != 0) return true;
  // On failure libpng leaves its reason in the image's message.
  if (reason != nullptr) *reason = image->message;
  return false;
}
