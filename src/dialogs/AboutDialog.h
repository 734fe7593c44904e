// The About screen: the product text and the maker's notices, page by page, over a background
// composed from three bitmaps, with a way to the project's web site when it has one.
#pragma once

#include <memory>
#include <span>

#include "platform/Scoped.h"
#include "platform/dialog.h"

// Room for the page texts and their closing null entry in an AboutRequest.
inline constexpr int kAboutPageSlots = 29;

struct AboutRequest {
  DWORD size;  // 136, the record's size on the device
  HWND owner;
  HINSTANCE instance;  // the module with the strings and bitmaps; null: the viewer's own
  DWORD currentPage;
  DWORD webAddressId;              // string with the web address; 0: string 1507
  LPCWSTR pages[kAboutPageSlots];  // the page texts in order, then null
};

// Placements of a background layer.
enum class AboutHorizontal { Left = 0, Centred = 1, Right = 2, Stretched = 3 };
enum class AboutVertical { Centred = 1, Stretched = 3, Top = 4, Bottom = 5 };
inline constexpr DWORD kAboutLayerTransparent = 0x1;  // keyed on the bitmap's top-left pixel

struct AboutLayer {
  HBITMAP bitmap;
  AboutHorizontal horizontal;
  AboutVertical vertical;
  DWORD flags;
};

// The composed picture of the About screen and the band of it that the page text may use.
class AboutBackground {
 public:
  AboutBackground(ScopedBitmap bitmap, LONG textTop, LONG textBottom);
  AboutBackground(const AboutBackground&) = delete;
  AboutBackground& operator=(const AboutBackground&) = delete;

  HBITMAP Bitmap() const { return bitmap_.Get(); }
  LONG TextTop() const { return textTop_; }
  LONG TextBottom() const { return textBottom_; }

 private:
  ScopedBitmap bitmap_;
  LONG textTop_;
  LONG textBottom_;
};

// Draws the layers, in order, over a bitmap of `width` x `height` pixels: bitmaps 1402
// (stretched), 1404 (stretched across the bottom) and 1401 (transparent, bottom right) of
// `instance`. A bitmap that cannot be loaded leaves its layer out. Null for an empty size.
std::unique_ptr<AboutBackground> ComposeAboutBackground(HINSTANCE instance, int width, int height);
// The same for layers the caller gives; the bitmaps stay the caller's.
std::unique_ptr<AboutBackground> RenderLayers(std::span<const AboutLayer> layers, int width, int height);

// Shows the About screen with `productText` as its first page; says "Unable to open About
// Screen." when it cannot be shown. TRUE when it ended normally.
BOOL ShowAboutBox(HWND owner, HINSTANCE instance, LPCWSTR productText);
// Runs template 1400 with `request`; TRUE when the screen ended with 1.
BOOL ShowAboutDialog(AboutRequest* request);
INT_PTR AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
