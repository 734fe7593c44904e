// BeginPaint, EndPaint and WM_ERASEBKGND: the window contexts of painting.
#include "Painting.h"

#include "FontTable.h"
#include "WindowRecords.h"
#include "platform/DeviceCore.h"
#include "platform/gdi.h"

namespace {

DeviceCore& Core() { return Device::Current().Core(); }
FontTable& Fonts() { return Device::Current().Fonts(); }

// A window context clipped to `clip`.
HDC PaintContext(HWND hwnd, const RECT& clip) {
  HDC dc = Fonts().CreateDc(DcKind::Window, hwnd);
  Fonts().UseContext(dc, [&](DeviceContext& context) { context.draw.paintClip = clip; });
  return dc;
}

}  // namespace

// Takes the window's pending update rectangle and erase flag and clears both before painting, so a
// later BeginPaint or GetUpdateRect finds nothing pending. A null window or PAINTSTRUCT returns
// null and leaves them as they were.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  Window* window = Core().Find(hwnd);
  if (window == nullptr || paint == nullptr) return nullptr;
  const RECT update = window->update;
  const bool erase = window->updateErase;
  SetRectEmpty(&window->update);
  window->updateErase = false;

  *paint = PAINTSTRUCT{};
  paint->hdc = PaintContext(hwnd, update);
  paint->rcPaint = update;
  // fErase is true only when an erase was pending and the WM_ERASEBKGND handler answered 0,
  // meaning the background still needs erasing.
  paint->fErase = erase && Core().Send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) == 0;
  return paint->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  // Deletes the window context that BeginPaint made; FALSE on a null PAINTSTRUCT or when DeleteDc
  // fails.
  return paint != nullptr && Fonts().DeleteDc(paint->hdc, DcKind::Window, hwnd) ? TRUE : FALSE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase) {
  Window* window = Core().Find(hwnd);
  if (window == nullptr) return FALSE;
  // The rectangle is written even when it is empty, and FALSE is answered in that case.
  if (rect != nullptr) *rect = window->update;
  if (IsRectEmpty(&window->update)) return FALSE;
  // Erasing here uses up the flag, so a later BeginPaint neither erases again nor sets fErase; the
  // context lives only for the message.
  if (erase && window->updateErase) {
    window->updateErase = false;
    HDC dc = PaintContext(hwnd, window->update);
    Core().Send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    Fonts().DeleteDc(dc, DcKind::Window, hwnd);
  }
  return TRUE;
}

LRESULT PaintByDefault(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    BeginPaint(hwnd, &paint);
    EndPaint(hwnd, &paint);
    return 0;
  }
  // Every message other than WM_PAINT is taken as WM_ERASEBKGND, with wParam as the context to
  // fill.
  Window* window = Core().Find(hwnd);
  RECT client{};
  if (window == nullptr || window->windowClass->background == nullptr || !GetClientRect(hwnd, &client)) return 0;
  return FillRect(reinterpret_cast<HDC>(wParam), &client, window->windowClass->background) != 0 ? 1 : 0;
}
