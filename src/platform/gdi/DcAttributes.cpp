// The colours, background mode and selected objects of a device context.
#include <utility>

#include "DcDrawing.h"
#include "FontTable.h"
#include "platform/gdi.h"

namespace {

// Sets one attribute of a context and returns its previous value, or `dead` for a dead context.
template <class Value>
Value Exchange(HDC dc, Value DrawState::*attribute, Value value, Value dead) {
  // Starting from `dead` makes a dead context return it, since the lambda then never runs.
  Value previous = dead;
  Device::Current().Fonts().UseContext(
      dc, [&](DeviceContext& context) { previous = std::exchange(context.draw.*attribute, value); });
  return previous;
}

template <class Value>
Value Read(HDC dc, Value DrawState::*attribute, Value dead) {
  Value value = dead;
  Device::Current().Fonts().UseContext(dc, [&](DeviceContext& context) { value = context.draw.*attribute; });
  return value;
}

}  // namespace

COLORREF SetTextColor(HDC dc, COLORREF color) { return Exchange(dc, &DrawState::textColor, color, CLR_INVALID); }

COLORREF GetTextColor(HDC dc) { return Read(dc, &DrawState::textColor, CLR_INVALID); }

COLORREF SetBkColor(HDC dc, COLORREF color) { return Exchange(dc, &DrawState::bkColor, color, CLR_INVALID); }

COLORREF GetBkColor(HDC dc) { return Read(dc, &DrawState::bkColor, CLR_INVALID); }

int SetBkMode(HDC dc, int mode) {
  // An unknown mode returns 0 and leaves the context unchanged.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return Exchange(dc, &DrawState::bkMode, mode, 0);
}

int GetBkMode(HDC dc) { return Read(dc, &DrawState::bkMode, 0); }

HGDIOBJ GetCurrentObject(HDC dc, UINT kind) {
  HGDIOBJ object = nullptr;
  Device::Current().Fonts().UseContext(dc, [&](DeviceContext& context) {
    switch (kind) {
      case OBJ_PEN:
        object = context.draw.pen;
        break;
      case OBJ_BRUSH:
        object = context.draw.brush;
        break;
      case OBJ_FONT:
        object = context.fontHandle;
        break;
      case OBJ_BITMAP:
        // Only a memory context reports its bitmap; window contexts and unknown kinds give null.
        object = context.kind == DcKind::Memory ? context.draw.bitmap : nullptr;
        break;
      default:
        break;
    }
  });
  return object;
}
