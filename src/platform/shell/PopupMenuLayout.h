// Where the entries of a shown menu level lie, and how a level and the device's strips are drawn.
#pragma once

#include <vector>

#include "MenuTable.h"
#include "platform/types.h"

struct MenuLayout {
  std::vector<RECT> rows;  // one per entry, in client coordinates
  SIZE size{};
};

// Pixels at 96 pixels per inch scaled to the device's density.
int Scaled(int pixels);
MenuLayout LayOutMenu(const std::vector<MenuEntry>& entries);
// The entry under a client point, or -1.
int MenuRowAt(const MenuLayout& layout, int y);
void DrawMenuLevel(HDC dc, const std::vector<MenuEntry>& entries, int selected);

// Small marks drawn with lines: a check mark and a right-pointing arrow in `box`.
void DrawCheckMark(HDC dc, const RECT& box, COLORREF color);
void DrawArrow(HDC dc, const RECT& box, COLORREF color);
