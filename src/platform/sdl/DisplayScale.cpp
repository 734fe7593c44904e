#include "platform/sdl/DisplayScale.h"

// Xlib stays in this file: its type names (Window, Status) are names of the device's own.
#include <SDL.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

constexpr int kLargestScale = 8;
constexpr double kStandardDpi = 96.0;

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

// Xft.dpi as the desktop's settings daemon or ~/.Xresources sets it; 0 when none.
double XftDpi() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::string_view(driver) != "x11") return 0.0;
  const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) return 0.0;
  const char* dpi = XGetDefault(display.get(), "Xft", "dpi");
  return dpi != nullptr ? std::atof(dpi) : 0.0;
}

}  // namespace

int DisplayScale() {
  if (const char* scale = std::getenv("GDK_SCALE"); scale != nullptr) {
    const int value = std::atoi(scale);
    if (value >= 1) return std::min(value, kLargestScale);
  }
  const double dpi = XftDpi();
  return std::clamp(static_cast<int>(dpi / kStandardDpi + 0.5), 1, kLargestScale);
}
