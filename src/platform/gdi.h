// Drawing: device contexts, pens, brushes, bitmaps, text, and the painting of windows.
//
// Conventions:
// - Surfaces are 32-bit (one 0x00RRGGBB word per pixel). The screen is one surface of the
//   profile's size, owned by the device and white at start. A window context draws into it at
//   the window's place, clipped to the window (a child window to itself), and a context from
//   BeginPaint to the update rectangle as well; GetDC(nullptr) draws on the whole screen. A memory
//   context draws into the bitmap selected into it; until one is selected, into a 1x1 bitmap.
// - Coordinates are the context's own: (0, 0) is the window's top-left corner (windows have no
//   frame). Rectangles include their left and top edges and exclude their right and bottom edges.
// - A new context has black text on a white, OPAQUE background, BLACK_PEN, WHITE_BRUSH and the
//   stock SYSTEM_FONT. Fonts, pens, brushes and bitmaps share one handle space: SelectObject,
//   DeleteObject and GetStockObject (font.h) take any of them, GetObjectW fonts (LOGFONTW) and
//   bitmaps (BITMAP). A deleted object stays in use by a context that has it selected until
//   another object of its kind replaces it; a bitmap selects only into a memory context.
// - Where a brush is taken, (HBRUSH)(COLOR_x + 1) stands for the system colour COLOR_x.
// - Text is drawn with FreeType glyphs, each at the pen position that the advances summed by
//   GetTextExtentExPointW give, so measured and drawn text agree to the pixel. Fonts of lfQuality
//   CLEARTYPE_COMPAT_QUALITY are anti-aliased (blended over what lies below, which in OPAQUE mode is
//   the background colour), others monochrome. OPAQUE mode fills each line's cells (its advance
//   width by tmHeight) with the background colour. Characters that measure 0 draw nothing; a tab
//   draws as a space. Text with characters that shape (Arabic, Indic scripts, combining marks) is
//   shaped with HarfBuzz and measured by its shaped advances; a line is shown in the order of
//   ICU's bidi algorithm, its direction that of most of its strong characters.
// - Painting: a window has an update rectangle (the bounding box of what was invalidated) and an
//   erase flag. GetMessageW and PeekMessageW return WM_PAINT for a window with a non-empty update
//   rectangle after posted messages and WM_QUIT and before WM_TIMER, parents before their
//   children, again and again until the window is validated (BeginPaint, ValidateRect or
//   DefWindowProcW). Invalidating an area invalidates the children under it too, since the
//   parent's painting covers them on the shared screen. DefWindowProcW validates on WM_PAINT and
//   fills the window with its class brush on WM_ERASEBKGND (returning 1; 0 without a brush).
// - Painting and window contexts belong to the user-interface thread; memory contexts may be used
//   on any thread.
#pragma once

#include <filesystem>

#include "platform/font.h"
#include "platform/messages.h"
#include "platform/rects.h"
#include "platform/window.h"

inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Background modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// GetStockObject indices (SYSTEM_FONT is in font.h).
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;

// GetCurrentObject kinds.
inline constexpr UINT OBJ_PEN = 1;
inline constexpr UINT OBJ_BRUSH = 2;
inline constexpr UINT OBJ_FONT = 6;
inline constexpr UINT OBJ_BITMAP = 7;

// Pen styles: PS_SOLID and PS_NULL; any other style draws solid.
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_NULL = 5;

// DrawTextW formats.
inline constexpr UINT DT_TOP = 0x0000;
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_WORDBREAK = 0x0010;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_EXPANDTABS = 0x0040;
inline constexpr UINT DT_NOCLIP = 0x0100;
inline constexpr UINT DT_CALCRECT = 0x0400;
inline constexpr UINT DT_NOPREFIX = 0x0800;

// ExtTextOutW options.
inline constexpr UINT ETO_OPAQUE = 0x0002;
inline constexpr UINT ETO_CLIPPED = 0x0004;

// Raster operation of the blits.
inline constexpr DWORD SRCCOPY = 0x00CC0020;

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;  // TRUE when the background still needs erasing (WM_ERASEBKGND returned 0)
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};

// Context attributes; each setter returns the previous value (CLR_INVALID or 0 for a dead context).
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
// The object of that kind selected into the context.
HGDIOBJ GetCurrentObject(HDC dc, UINT kind);

// Pens and brushes. A pen of width 0 is one pixel wide.
HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);

// Rectangle draws the pen's outline inside left..right, top..bottom (a wider pen grows inwards)
// and fills the inside with the brush; with the null pen the filled area is one pixel smaller on
// the right and at the bottom, as on the device.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// Lines are one pixel wide in the pen's colour; LineTo leaves out the end point and moves the
// current position there.
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);
// CLR_INVALID outside the context's surface or clip.
COLORREF GetPixel(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);

// Draws `count` characters (-1: up to the terminator) in `rect` and returns the height of the
// text, or with DT_VCENTER or DT_BOTTOM the offset from rect->top to the bottom of the text.
// Lines break at CR, LF and CR LF unless DT_SINGLELINE; DT_WORDBREAK also wraps at spaces (a word
// wider than the rectangle stays whole). DT_VCENTER and DT_BOTTOM place the block of lines, also
// when there are several. Without DT_NOPREFIX "&x" draws x underlined and "&&" one '&'. The text
// is clipped to `rect` unless DT_NOCLIP. DT_CALCRECT draws nothing and sets rect->right and
// rect->bottom to the text's extent. A tab draws as a space, with or without DT_EXPANDTABS.
int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format);
// Draws a single line with its cells' top-left corner at (x, y). ETO_OPAQUE fills `rect` with the
// background colour first; ETO_CLIPPED clips to `rect`. `dx`, when given, holds each character's
// advance in place of the font's.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const int* dx);
BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
// A device extension (Win32 has no counterpart): where ExtTextOutW draws each of the `count` units
// of a line drawn at x 0, so that parts of a shaped or right-to-left line can be drawn in other
// colours by drawing the whole line clipped to their cells. Unit i lies in [lefts[i], rights[i]);
// the units of one cluster (a base and its marks, a ligature, a surrogate pair) share a cell, and
// the cells follow the order the line is shown in. `*inOrder` (when given) is TRUE for a line
// drawn character by character from left to right, whose parts may be drawn one after another.
// FALSE when the context has no font.
BOOL GetTextCellsW(HDC dc, LPCWSTR text, int count, int* lefts, int* rights, BOOL* inOrder);

// Bitmaps are 32-bit. CreateBitmap takes one plane of 32 bits per pixel; `bits`, when given, holds
// 0x00RRGGBB words, top row first; otherwise the bitmap starts black, as does a compatible one.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Loads a PNG file (its alpha channel is dropped); null when it cannot be read.
HBITMAP LoadBitmapFromFile(const std::filesystem::path& path);

// SRCCOPY only. StretchBlt samples the source nearest-neighbour; sizes must be positive.
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth, int srcHeight,
                DWORD rop);
// Like StretchBlt, leaving out the source pixels of the colour `transparent`. The source is a
// device context or a bitmap.
BOOL TransparentImage(HDC dst, int x, int y, int width, int height, HANDLE src, int srcX, int srcY, int srcWidth,
                      int srcHeight, COLORREF transparent);

// Painting (InvalidateRect and the other update calls are in window.h). BeginPaint sends
// WM_ERASEBKGND first when the update asks for erasing, validates the window and returns a context
// clipped to the update rectangle; EndPaint releases it.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
// Whether the window has something to paint; `erase` sends WM_ERASEBKGND when erasing is due.
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
