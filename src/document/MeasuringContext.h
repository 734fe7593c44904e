// A context of the view window with the document font selected, for measuring lines on a
// pagination worker; the font is deselected and the context released when it goes.
#pragma once

#include "platform/Scoped.h"

class MeasuringContext {
 public:
  MeasuringContext(HWND window, HFONT font) : dc_(window), font_(dc_.Get(), font) {}
  HDC Get() const { return dc_.Get(); }

 private:
  ScopedDc dc_;
  ScopedSelection font_;
};
