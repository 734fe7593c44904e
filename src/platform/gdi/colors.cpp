#include "platform/colors.h"

#include <array>

namespace {

// A light phone theme: white pages, black text, blue selection and captions.
constexpr std::array<COLORREF, 27> kSystemColors{
    RGB(200, 200, 200),  // scroll bar
    RGB(255, 255, 255),  // desktop
    RGB(0, 84, 166),     // active caption
    RGB(160, 180, 200),  // inactive caption
    RGB(255, 255, 255),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(192, 192, 192),  // active border
    RGB(192, 192, 192),  // inactive border
    RGB(255, 255, 255),  // application workspace
    RGB(0, 84, 166),     // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(236, 236, 236),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(128, 128, 128),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(64, 64, 64),     // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(64, 64, 64),     // 3D dark shadow
    RGB(224, 224, 224),  // 3D light
    RGB(0, 0, 0),        // tooltip text
    RGB(255, 255, 225),  // tooltip background
    RGB(255, 255, 255),  // static background
    RGB(0, 0, 0),        // static text
};

}  // namespace

COLORREF GetSysColor(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= kSystemColors.size()) return RGB(0, 0, 0);
  return kSystemColors[static_cast<std::size_t>(index)];
}
