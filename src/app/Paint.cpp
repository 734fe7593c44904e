// Painting the reading view: the laid-out lines, the page indicator on the line the document
// leaves free for it, the position bar along the bottom edge and the playback progress bar.
#include <algorithm>
#include <string>

#include "app/FolianApp.h"
#include "platform/Scoped.h"
#include "platform/colors.h"
#include "platform/gdi.h"
#include "platform/window.h"

namespace {

// "%d of %d" once pagination is complete, "%d of ....." while it runs.
std::u16string PageIndicator(int number, const int* pages) {
  std::u16string text;
  for (char c : std::to_string(number)) text += static_cast<char16_t>(c);
  text += u" of ";
  if (pages == nullptr) return text + u".....";
  for (char c : std::to_string(*pages)) text += static_cast<char16_t>(c);
  return text;
}

// The two parts of the position bar: done up to x in the first colour, the rest in the second.
void DrawPositionBar(HDC dc, const RECT& rect, int x, bool drawDonePart) {
  const ScopedPen done(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_ACTIVECAPTION)));
  const ScopedPen rest(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_INACTIVECAPTION)));
  ScopedSelection pen(dc, done.Get());
  if (drawDonePart) Rectangle(dc, 1, rect.bottom - 3, x, rect.bottom - 1);
  pen.Select(rest.Get());
  Rectangle(dc, x, rect.bottom - 3, rect.right - 1, rect.bottom - 1);
}

}  // namespace

int CFolianApp::Paint() {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(MainWindow, &paint);
  if (Document == nullptr) {
    if (Opening) {
      RECT client{};
      GetClientRect(MainWindow, &client);
      DrawTextW(dc, u"Opening...", -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    EndPaint(MainWindow, &paint);
    return 0;
  }
  RECT rect{};
  GetClientRect(MainWindow, &rect);
  rect.left += 1;
  {
    const ScopedSelection font(dc, Document->fontHandle);

    const bool full = PartialRepaint == 0;
    if (full) {
      Screen.Draw(dc, rect, nullptr, 0);
    } else if ((RepaintFlags & REPAINT_TEXT) != 0) {
      if ((RepaintFlags & REPAINT_MARKED_LINES) != 0) {
        const int list[3] = {MarkedLine - 2, MarkedLine - 1, MarkedLine};
        Screen.Draw(dc, rect, list, 3);
      } else {
        Screen.Draw(dc, rect, nullptr, 0);
      }
    }

    const int pages = std::max<int>(Document->pageCount, 1);
    const int number = Document->currentPage + 1;
    const bool showPage = Document->showPage != 0;
    const bool pageNumberWanted = (RepaintFlags & REPAINT_PAGE_NUMBER) != 0;
    std::u16string indicator;
    if (Document->paginationStatus == kPaginationComplete) {
      if (full || (RepaintFlags & (REPAINT_POSITION_BAR | REPAINT_PLAYBACK | REPAINT_PAGE_NUMBER)) != 0) {
        const int x = (rect.right - rect.left - 2) * number / pages;
        // A full paint has erased the bar, so it draws both parts whatever the flags hold.
        DrawPositionBar(dc, rect, x, full || (RepaintFlags & REPAINT_POSITION_BAR) != 0);
        if (full || (RepaintFlags & REPAINT_PLAYBACK) != 0) Playback.DrawProgress(dc, rect);
        if (full || (pageNumberWanted && showPage)) indicator = PageIndicator(number, &pages);
      }
    } else if (full || (pageNumberWanted && showPage)) {
      indicator = PageIndicator(number, nullptr);
    }

    rect.bottom -= 3;
    if (showPage && (full || pageNumberWanted)) {
      DrawTextW(dc, indicator.c_str(), static_cast<int>(indicator.size()), &rect, DT_BOTTOM);
    }
  }
  EndPaint(MainWindow, &paint);
  PartialRepaint = 0;
  UpdateDesktopTitle();
  return 0;
}
