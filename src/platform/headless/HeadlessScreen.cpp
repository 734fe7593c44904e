// The headless device's screen, read by tests and written as screenshots.
#include "platform/DeviceInspection.h"
#include "platform/PngFiles.h"
#include "platform/gdi.h"
#include "platform/headless/HeadlessBackend.h"

namespace headless {

COLORREF ScreenPixel(int x, int y) {
  const Surface& screen = inspection::Screen();
  if (x < 0 || y < 0 || x >= screen.Width() || y >= screen.Height()) return CLR_INVALID;
  return ToColor(screen.At(x, y));
}

bool SaveScreenshot(const std::filesystem::path& path, std::string* reason) {
  return WritePng(path, inspection::Screen(), reason);
}

}  // namespace headless
