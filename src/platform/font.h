// Fonts, device contexts and text measuring.
//
// Fonts are matched with fontconfig from a LOGFONTW and measured with FreeType at the pixel height
// lfHeight gives (negative: character height; positive: cell height; 0: the default size).
// Control characters and zero-width format characters measure 0; a tab measures as a space; a
// character the face lacks is measured in the fontconfig fallback face that has it.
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

HFONT CreateFontIndirectW(const LOGFONTW* font);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
int GetObjectW(HGDIOBJ object, int size, LPVOID out);

HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
int GetDeviceCaps(HDC dc, int index);

// Fits the leading characters of `text` into `maxExtent` pixels. `fit` receives how many fit;
// `dx`, when given, the extent after each measured character; `size` the extent of the characters
// measured. Measuring stops at the first character past `maxExtent`, so the cost is that of the
// line, not of the whole text. A null `fit` measures the whole string.
BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, int* fit, int* dx,
                           SIZE* size);
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size);
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);

struct ENUMLOGFONTW {
  LOGFONTW elfLogFont;
  WCHAR elfFullName[64];
  WCHAR elfStyle[32];
};
using FONTENUMPROCW = int (*)(const ENUMLOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType,
                              LPARAM lParam);
inline constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;
// With a null family, calls `proc` once per family (fontconfig's families, sorted); with a family,
// once per style of it. Stops when `proc` returns 0; returns the last value `proc` returned.
int EnumFontFamiliesW(HDC dc, LPCWSTR family, FONTENUMPROCW proc, LPARAM lParam);
