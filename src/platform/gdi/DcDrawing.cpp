/*
 * Builds the canvas a device context draws on and runs drawing callbacks against it inside the
 * font table's context look-ups. DrawOn and DrawTextOn resolve the handle, compute a fresh canvas
 * with CanvasOf on every call, then pass the callback the context's DrawState and that canvas.
 */
#include "DcDrawing.h"

#include "FontTable.h"
#include "GdiTable.h"
#include "WindowRecords.h"
#include "platform/DeviceCore.h"

Canvas CanvasOf(const DeviceContext& context) {
  Canvas canvas;
  if (context.kind == DcKind::Memory) {
    canvas.surface = context.draw.surface.get();
    if (canvas.surface != nullptr) canvas.clip = canvas.surface->Bounds();
  } else {
    Device& device = Device::Current();
    canvas.surface = device.Gdi().Screen().get();
    canvas.clip = canvas.surface->Bounds();
    if (context.window != nullptr) {
      const Window* window = device.Core().Find(context.window);
      // A window context whose window can no longer be found gets an empty canvas instead of the
      // whole screen.
      if (window == nullptr) return Canvas{};
      canvas.origin = POINT{window->rect.left, window->rect.top};
      IntersectRect(&canvas.clip, &canvas.clip, &window->rect);
      // A child shows only within its parents: a control scrolled out of its dialog draws nothing.
      for (const Window* child = window; (child->style & WS_CHILD) != 0;) {
        const Window* parent = device.Core().Find(child->parent);
        if (parent == nullptr) break;
        IntersectRect(&canvas.clip, &canvas.clip, &parent->rect);
        child = parent;
      }
    }
  }
  // The paint's update rectangle narrows the canvas last, after the window and parent clips.
  if (context.draw.paintClip) canvas = canvas.Clipped(*context.draw.paintClip);
  return canvas;
}

bool DrawOn(HDC dc, const std::function<void(DrawState&, Canvas&)>& draw) {
  return Device::Current().Fonts().UseContext(dc, [&](DeviceContext& context) {
    Canvas canvas = CanvasOf(context);
    draw(context.draw, canvas);
  });
}

bool DrawTextOn(HDC dc, const std::function<void(DrawState&, Canvas&, DeviceFont&)>& draw) {
  bool drawn = false;
  Device::Current().Fonts().UseDc(dc, [&](DeviceContext& context, DeviceFont* font) {
    if (font == nullptr) return;
    Canvas canvas = CanvasOf(context);
    draw(context.draw, canvas, *font);
    // Set only when the look-up gave a font and the callback ran.
    drawn = true;
  });
  return drawn;
}
