// A context of the view window with the document font selected, for measuring lines on a
// pagination worker; the font is deselected and the context released when it goes.
#pragma once

#include "platform/font.h"

class MeasuringContext {
 public:
  MeasuringContext(HWND window, HFONT font) : window_(window), dc_(GetDC(window)) {
    previous_ = SelectObject(dc_, font);
  }
  ~MeasuringContext() {
    SelectObject(dc_, previous_);
    ReleaseDC(window_, dc_);
  }
  MeasuringContext(const MeasuringContext&) = delete;
  MeasuringContext& operator=(const MeasuringContext&) = delete;
  HDC Get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
  HGDIOBJ previous_;
};
