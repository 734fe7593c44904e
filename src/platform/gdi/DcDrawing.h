// The way drawing calls reach a device context: under the font table's lock, with the context's
// state and the canvas it draws on (a window context: the screen at the window's place, clipped to
// the window and to the paint's update rectangle; a memory context: its bitmap).
#pragma once

#include <functional>

#include "DrawState.h"
#include "platform/Surface.h"

class DeviceFont;
struct DeviceContext;

Canvas CanvasOf(const DeviceContext& context);

// False when `dc` is not live.
bool DrawOn(HDC dc, const std::function<void(DrawState&, Canvas&)>& draw);
// False when `dc` is not live or its font cannot be loaded.
bool DrawTextOn(HDC dc, const std::function<void(DrawState&, Canvas&, DeviceFont&)>& draw);
