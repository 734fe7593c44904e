// CSegmentsFormat: the colours of one run of characters of a display line, and the colours of
// the drawing context saved around drawing it.
#pragma once

#include "platform/types.h"

class CSegmentsFormat {
 public:
  virtual ~CSegmentsFormat() = default;

  // Takes the highlight colours (highlight text on highlight) or the normal ones (static text on
  // static background) from the system colour table as it is now.
  void SetColors(bool highlight);

  // Sets the context's background and text colours to the segment's, keeping the context's own
  // in the saved fields; Restore puts them back.
  void Select(HDC dc);
  void Restore(HDC dc);

  COLORREF TextColor() const { return textColor_; }
  COLORREF BackColor() const { return backColor_; }
  COLORREF SavedBackColor() const { return savedBackColor_; }

 private:
  COLORREF textColor_ = RGB(0, 0, 0);
  COLORREF savedTextColor_ = RGB(0, 0, 0);
  COLORREF backColor_ = RGB(255, 255, 255);
  COLORREF savedBackColor_ = RGB(255, 255, 255);
};
