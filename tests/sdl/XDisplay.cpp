/*
 * Counts the distinct pixel values on the X display's root window, using a connection of its own
 * that is closed before returning, so a test can tell a drawn screen from a blank one.
 */
#include "sdl/XDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <set>

std::size_t ColoursOnDisplay() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 0;
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, root, &attributes);
  XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  std::set<unsigned long> colours;
  if (image != nullptr) {
    // Only every second pixel of every second row is read, a quarter of the screen, which is still
    // enough to find more than two colours.
    for (int y = 0; y < attributes.height; y += 2) {
      for (int x = 0; x < attributes.width; x += 2) colours.insert(XGetPixel(image, x, y));
    }
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return colours.size();
}
