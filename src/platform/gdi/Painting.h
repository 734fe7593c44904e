// The painting that DefWindowProcW does, which the core leaves to the drawing room
// (DeviceCore::SetDefaultPaint).
#pragma once

#include "platform/types.h"

// WM_PAINT validates through BeginPaint and EndPaint; WM_ERASEBKGND fills the window with its
// class brush and answers 1 (0 without a brush).
LRESULT PaintByDefault(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
