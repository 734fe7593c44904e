// Fonts, device contexts and text measuring.
//
// Fonts are matched with fontconfig from a LOGFONTW (face, weight, italic; an empty face is the
// system sans-serif) and measured with FreeType at the pixel height lfHeight gives (negative: the
// character height, the em; positive: the cell height, ascender plus descender; 0: 12 pixels at
// 96 dpi, scaled to the device). lfQuality 6 renders anti-aliased, other values monochrome; the
// hinting of each mode is used for measuring too. Advances are whole pixels and fonts do not kern,
// so the extent of a text is the sum of the extents of its characters.
// Control characters and zero-width format characters (byte-order mark, zero-width spaces and
// joiners, soft hyphen, direction marks) measure 0; a tab measures as a space; a character the face
// lacks is measured in the fontconfig fallback face that has it; a surrogate pair is one character.
//
// Handles are checked: a deleted or foreign handle makes the call fail. Every call is safe from
// any thread. A thread that measures many lines with one font can do so without the device's lock
// per call through a TextMeasurer (TextMeasurer.h).
#pragma once

#include "platform/types.h"

inline constexpr LONG FW_DONTCARE = 0;
inline constexpr LONG FW_THIN = 100;
inline constexpr LONG FW_EXTRALIGHT = 200;
inline constexpr LONG FW_LIGHT = 300;
inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_MEDIUM = 500;
inline constexpr LONG FW_SEMIBOLD = 600;
inline constexpr LONG FW_BOLD = 700;
inline constexpr LONG FW_EXTRABOLD = 800;
inline constexpr LONG FW_HEAVY = 900;

inline constexpr BYTE DEFAULT_QUALITY = 0;
inline constexpr BYTE NONANTIALIASED_QUALITY = 3;
inline constexpr BYTE ANTIALIASED_QUALITY = 4;
inline constexpr BYTE CLEARTYPE_QUALITY = 5;
inline constexpr BYTE CLEARTYPE_COMPAT_QUALITY = 6;

// GetDeviceCaps indices.
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;

// GetStockObject indices.
inline constexpr int SYSTEM_FONT = 13;

// tmPitchAndFamily bits; a set TMPF_FIXED_PITCH bit means a variable pitch (the name is historical).
inline constexpr BYTE TMPF_FIXED_PITCH = 0x01;
inline constexpr BYTE TMPF_VECTOR = 0x02;
inline constexpr BYTE TMPF_TRUETYPE = 0x04;

// Null when no font can be loaded.
HFONT CreateFontIndirectW(const LOGFONTW* font);
// Selects a font (or a pen, brush or bitmap: gdi.h) into a context; returns the object of that
// kind it replaces, or null when either handle is not live (the context then keeps its object).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Deletes a font, pen, brush or bitmap. Deleting one that a context still has selected is allowed:
// its handle is dead at once, and the context keeps using the object until another is selected or
// the context goes. Stock objects are not deleted (TRUE all the same).
BOOL DeleteObject(HGDIOBJ object);
// SYSTEM_FONT: the system sans-serif, bold, 9 points on the device's screen, anti-aliased; the
// stock pens and brushes are in gdi.h.
HGDIOBJ GetStockObject(int index);
// For a font: copies the LOGFONTW it was made from; for a bitmap: its BITMAP. A null `out` asks
// for the size.
int GetObjectW(HGDIOBJ object, int size, LPVOID out);

// Window contexts (null window: the screen) and memory contexts; a new context has the stock
// SYSTEM_FONT selected. ReleaseDC takes only window contexts of that window, DeleteDC only
// memory contexts.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
int GetDeviceCaps(HDC dc, int index);

// Fits the leading characters of `text` into `maxExtent` pixels. `fit` receives the number of
// UTF-16 units whose cumulative extent is at most `maxExtent`; `dx`, when given, the cumulative
// extent after each of those units (both units of a surrogate pair get the extent of the pair);
// `size` the extent of the fitted characters and the font's height. Measuring stops at the first
// character past `maxExtent`: `size` does not cover the rest of the string, and the cost is that of
// the line, not of the whole text. A null `fit` measures the whole string and ignores `maxExtent`.
BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, int* fit, int* dx, SIZE* size);
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size);
// tmHeight is ascender plus descender; tmMaxCharWidth the face's widest advance; tmAveCharWidth
// the advance of 'x'.
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);

// The family name of the face the context's font was matched to (for an empty or unknown face
// the family fontconfig chose), cut to `count` - 1 characters and terminated. Returns the
// characters written, the terminator included; with a null `name`, the length the whole name
// needs. 0 for a dead context.
int GetTextFaceW(HDC dc, int count, LPWSTR name);

struct ENUMLOGFONTW {
  LOGFONTW elfLogFont;
  WCHAR elfFullName[64];
  WCHAR elfStyle[32];
};
using FONTENUMPROCW = int (*)(const ENUMLOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType, LPARAM lParam);
inline constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;
// With a null or empty family, calls `proc` once per family of the scalable fonts (by the first
// name fontconfig gives it, sorted, without duplicates; a name too long for a record's face is
// left out, as no record could select it); with a family, once per style of it,
// by weight then slant. The record carries the face name, full name, style, weight and italic flag;
// the metrics only weight, italic and pitch. Stops when `proc` returns 0; returns the last value `proc` returned, 1
// when it was not called, 0 for a dead context.
int EnumFontFamiliesW(HDC dc, LPCWSTR family, FONTENUMPROCW proc, LPARAM lParam);
