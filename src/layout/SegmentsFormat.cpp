#include "layout/SegmentsFormat.h"

#include "platform/colors.h"

void CSegmentsFormat::SetColors(bool highlight) {
  textColor_ = GetSysColor(highlight ? COLOR_HIGHLIGHTTEXT : COLOR_STATICTEXT);
  backColor_ = GetSysColor(highlight ? COLOR_HIGHLIGHT : COLOR_STATIC);
}
