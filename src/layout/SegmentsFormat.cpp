/*
 * Sets a segment's system colours on a drawing context and puts back the colours they replaced.
 */
#include "layout/SegmentsFormat.h"

#include "platform/colors.h"
#include "platform/gdi.h"

void CSegmentsFormat::SetColors(bool highlight) {
  textColor_ = GetSysColor(highlight ? COLOR_HIGHLIGHTTEXT : COLOR_STATICTEXT);
  backColor_ = GetSysColor(highlight ? COLOR_HIGHLIGHT : COLOR_STATIC);
}

void CSegmentsFormat::Select(HDC dc) {
  savedBackColor_ = SetBkColor(dc, backColor_);
  savedTextColor_ = SetTextColor(dc, textColor_);
}

// Uses the colours kept by the last Select; before any Select, black text on white.
void CSegmentsFormat::Restore(HDC dc) {
  SetBkColor(dc, savedBackColor_);
  SetTextColor(dc, savedTextColor_);
}
