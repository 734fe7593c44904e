/*
 * Refresh collects what the two strips should show into a Shown snapshot: the active window's
 * text, whether the shell's cursor is the wait cursor, and the captions and enabled states of the
 * shell's current soft-key bar. It compares that snapshot with the last one drawn and redraws both
 * strips only on a change or after Invalidate. Drawing goes straight to the screen's DC from
 * GetDC(nullptr), in the profile's screen pixels, with the bold UI font over the active-caption
 * colour. DrawTitle and DrawBar each select their font and pen and put the old ones back before
 * releasing the DC.
 */
#include "DeviceChrome.h"

#include "PopupMenuLayout.h"
#include "ShellState.h"
#include "WindowRecords.h"
#include "platform/DeviceCore.h"
#include "platform/colors.h"
#include "platform/cursor.h"
#include "platform/device.h"
#include "platform/gdi.h"
#include "platform/shell.h"

namespace {

// A system-colour brush is passed as the colour index plus one in the handle itself, so no brush
// object is made or deleted here.
HBRUSH SysBrush(int index) { return reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(index + 1)); }

void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

// An hourglass in `box`: two triangles meeting in the middle, in the pen's colour.
void DrawHourglass(HDC dc, const RECT& box) {
  const int w = box.right - box.left;
  const int h = box.bottom - box.top;
  const int mid = box.top + h / 2;
  for (int y = box.top; y < box.bottom; ++y) {
    // The inset grows by w/h per row toward the middle and shrinks again below it; for an 8 × 12
    // box the first row has inset 0 (full width), row 5 has 5*8/12 = 3, and the last row is back
    // to 0.
    const int inset = (y < mid ? y - box.top : box.bottom - 1 - y) * w / h;
    Line(dc, box.left + inset, y, box.right - inset, y);
  }
}

}  // namespace

std::u16string DeviceChrome::Title() const {
  const Window* active = Device::Current().Core().Find(Device::Current().Core().ActiveWindow());
  return active == nullptr ? std::u16string() : active->text;
}

DeviceChrome::Shown DeviceChrome::Current() const {
  Shown shown;
  shown.title = Title();
  shown.wait = Device::Current().Shell().Cursor() == LoadCursorW(nullptr, IDC_WAIT);
  if (const SoftKeyBar* bar = Device::Current().Shell().Bars().Current()) {
    for (const SoftKey& key : bar->keys) {
      shown.captions.push_back(key.caption);
      shown.enabled.push_back((key.state & TBSTATE_ENABLED) != 0);
    }
  }
  return shown;
}

void DeviceChrome::Refresh() {
  Shown shown = Current();
  // The flag latches: once anything has shown, a later empty snapshot still differs from the drawn
  // one and clears the strips.
  started_ = started_ || !shown.title.empty() || shown.wait || !shown.captions.empty();
  if (!started_ || (shown == drawn_ && !dirty_)) return;
  // Both strips are drawn again together, even when only one of them changed.
  DrawTitle(shown);
  DrawBar(shown);
  drawn_ = std::move(shown);
  dirty_ = false;
}

void DeviceChrome::DrawTitle(const Shown& shown) {
  const int width = Device::Current().Profile().screenWidth;
  const int height = TitleStripHeight();
  HDC dc = GetDC(nullptr);
  const RECT strip{0, 0, width, height};
  FillRect(dc, &strip, SysBrush(COLOR_ACTIVECAPTION));
  HGDIOBJ oldFont = SelectObject(dc, Device::Current().Shell().UiFont(true));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
  const int margin = Scaled(4);
  const int glass = height - 2 * margin;
  // While the wait cursor is up, the title stops short of the hourglass and its two margins.
  RECT text{margin, 0, shown.wait ? width - glass - 2 * margin : width - margin, height};
  DrawTextW(dc, shown.title.c_str(), static_cast<int>(shown.title.size()), &text,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (shown.wait) {
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(WHITE_PEN));
    // The hourglass is two thirds as wide as it is tall and sits against the right margin; a
    // 24-high strip with a margin of 4 gives glass 16 and a box 10 wide and 16 high.
    DrawHourglass(dc, RECT{width - margin - glass * 2 / 3, margin, width - margin, height - margin});
    SelectObject(dc, oldPen);
  }
  SelectObject(dc, oldFont);
  ReleaseDC(nullptr, dc);
}

void DeviceChrome::DrawBar(const Shown& shown) {
  const DeviceProfile& profile = Device::Current().Profile();
  const int height = SoftKeyBarHeight();
  HDC dc = GetDC(nullptr);
  const RECT bar{0, profile.screenHeight - height, profile.screenWidth, profile.screenHeight};
  FillRect(dc, &bar, SysBrush(COLOR_ACTIVECAPTION));
  HGDIOBJ oldFont = SelectObject(dc, Device::Current().Shell().UiFont(true));
  SetBkMode(dc, TRANSPARENT);
  const int margin = Scaled(6);
  const int middle = profile.screenWidth / 2;
  // Only the first two captions are drawn; enabled holds one entry per caption because Current
  // pushes both together.
  for (std::size_t k = 0; k < shown.captions.size() && k < 2; ++k) {
    // Disabled keys keep their caption, in the inactive-caption colour.
    SetTextColor(dc, GetSysColor(shown.enabled[k] ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTION));
    RECT text = k == 0 ? RECT{bar.left + margin, bar.top, middle, bar.bottom}
                       : RECT{middle, bar.top, bar.right - margin, bar.bottom};
    const UINT align = k == 0 ? DT_LEFT : DT_RIGHT;
    DrawTextW(dc, shown.captions[k].c_str(), static_cast<int>(shown.captions[k].size()), &text,
              align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  SelectObject(dc, oldFont);
  ReleaseDC(nullptr, dc);
}
