/*
 * Shows the About screen as a modal soft-key dialog whose page texts are drawn, one at a time,
 * over a background composed from layered bitmaps. ShowAboutBox builds an AboutRequest whose pages
 * point into strings it keeps alive, and ShowAboutDialog runs the dialog with it. AboutDialogProc
 * stores the request in file-level state shared by the page, paint and website helpers, so only
 * one screen can run at a time. WM_INITDIALOG must arrive before any other message is handled, and
 * WM_DESTROY clears that state again. ComposeAboutBackground loads three bitmaps and hands them to
 * RenderLayers, which also yields the band where the text goes.
 */
#include "dialogs/AboutDialog.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/DialogHelpers.h"
#include "dialogs/Help.h"
#include "dialogs/RecordSizes.h"
#include "platform/Scoped.h"
#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "resources/CommandIds.h"
#include "resources/ResourceIds.h"

namespace {

// The value written into request.size; the assertion ties it to the layout of AboutRequest through
// IsDeviceSizeOf.
constexpr DWORD kAboutRequestSize = 136;
static_assert(IsDeviceSizeOf<AboutRequest>(kAboutRequestSize));
constexpr LONG kTextTopMargin = 8;
// Gives a Done button and a full-screen dialog, with the input panel lowered.
constexpr DWORD kDialogFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;

// These fallbacks are used when a string resource cannot be loaded.
constexpr const WCHAR* kProductFallback = u"Folian Mobile";
constexpr const WCHAR* kLegalFallback =
    u"Copyright (c) Quillane. Free software under the GNU General Public License, version 2 or later.";
constexpr const WCHAR* kSupportFallback = u"For help on any screen, choose Menu, then Help.";
constexpr const WCHAR* kAboutFailedFallback = u"Unable to open About Screen.";

// The screen that runs; one at a time.
AboutRequest* Request = nullptr;
// The screen that ran last came up: when it ends otherwise than by its keys (the viewer closed
// under it), it did not fail to open.
bool Opened = false;
// The composed picture for the current client size; it is rebuilt on WM_SIZE and freed whenever
// the screen ends.
std::unique_ptr<AboutBackground> Background;
// The pages have just wrapped around: the next paint turns "Next" into "Done".
bool Wrapped = false;

std::u16string LoadText(HINSTANCE instance, UINT id, const WCHAR* fallback) {
  LPCWSTR text = nullptr;
  // With a buffer size of 0, LoadStringW stores a pointer to the resource's own text, which is not
  // null-terminated, so the copy uses the returned length.
  const int length = LoadStringW(instance, id, reinterpret_cast<LPWSTR>(&text), 0);
  if (length <= 0 || text == nullptr) return fallback;
  return std::u16string(text, static_cast<std::size_t>(length));
}

// The address "Visit Website" opens: the request's string, else string 1507; empty when neither
// holds one.
std::u16string WebAddress(const AboutRequest& request) {
  // Both loads use an empty fallback, so an empty result means neither string exists.
  const std::u16string own = request.webAddressId != 0 ? LoadText(request.instance, request.webAddressId, u"") : u"";
  return own.empty() ? LoadText(request.instance, IDS_WEBSITE, u"") : own;
}

// Without an address, "Visit Website" leaves the "Menu" soft key's pop-up.
void DropVisitWebsiteWithoutAddress(HWND dialog) {
  if (!WebAddress(*Request).empty()) return;
  TBBUTTONINFOW info{};
  info.cbSize = kButtonInfoSize;
  info.dwMask = TBIF_LPARAM;
  // A menu-bar button keeps its pop-up menu handle in lParam, so that field alone is requested.
  SendMessageW(SHFindMenuBar(dialog), TB_GETBUTTONINFO, IDM_ABOUT_MENU, reinterpret_cast<LPARAM>(&info));
  if (HMENU popup = reinterpret_cast<HMENU>(info.lParam); popup != nullptr) {
    DeleteMenu(popup, IDM_VISIT_WEBSITE, MF_BYCOMMAND);
  }
}

ScopedBitmap LoadAboutBitmap(HINSTANCE instance, UINT id) {
  const ResourceProvider* resources = FindResources(instance);
  if (resources == nullptr) return ScopedBitmap();
  const auto path = resources->BitmapFile(id);
  // An empty ScopedBitmap goes to a caller that has no module resources or no file for this id;
  // RenderLayers then skips that layer.
  return ScopedBitmap(path ? LoadBitmapFromFile(*path) : nullptr);
}

// A memory context of the screen's kind; the bitmaps selected into it are let go when it ends.
class MemoryDc {
 public:
  // dc_ is declared before bitmap_, so the memory context exists before the selection guard takes
  // it.
  explicit MemoryDc(HBITMAP bitmap) : dc_(ScopedDc(nullptr).Get()), bitmap_(dc_.Get()) {
    if (bitmap != nullptr) Select(bitmap);
  }

  HDC Get() const { return dc_.Get(); }
  void Select(HBITMAP bitmap) { bitmap_.Select(bitmap); }

 private:
  ScopedMemoryDc dc_;
  ScopedSelection bitmap_;
};

// Where a layer lands along one side: its start and extent.
struct Span {
  int start;
  int extent;
};

// Example: client 240, own 100 gives Left {0,100}, Centred {70,100}, Right {140,100}; Stretched
// ignores own and fills {0,240}. A layer wider than the client gets a negative start.
Span PlaceHorizontally(AboutHorizontal placement, int client, int own) {
  switch (placement) {
    case AboutHorizontal::Left:
      return {0, own};
    case AboutHorizontal::Centred:
      return {(client - own) / 2, own};
    case AboutHorizontal::Right:
      return {client - own, own};
    case AboutHorizontal::Stretched:
      break;
  }
  return {0, client};
}

Span PlaceVertically(AboutVertical placement, int client, int own) {
  switch (placement) {
    case AboutVertical::Top:
      return {0, own};
    case AboutVertical::Centred:
      return {(client - own) / 2, own};
    case AboutVertical::Bottom:
      return {client - own, own};
    case AboutVertical::Stretched:
      break;
  }
  return {0, client};
}

int PageCount(const AboutRequest& request) {
  int count = 0;
  while (count < kAboutPageSlots && request.pages[count] != nullptr) ++count;
  return count;
}

void NextPage(HWND dialog) {
  const int count = PageCount(*Request);
  // Example with 4 pages: page 3 becomes 4, which is at least 4, so it wraps to 0 and marks
  // Wrapped. With no pages, it also lands on 0.
  if (static_cast<int>(++Request->currentPage) >= count) {
    Request->currentPage = 0;
    Wrapped = true;
  }
  // The rectangle is not erased, because the paint copies the whole background over the client
  // area.
  InvalidateRect(dialog, nullptr, FALSE);
}

void PreviousPage(HWND dialog) {
  const int count = PageCount(*Request);
  if (count == 0) return;
  // Stepping back from the first page goes to the last one, so with 4 pages 0 becomes 3. This
  // direction never sets Wrapped.
  Request->currentPage = Request->currentPage == 0 ? static_cast<DWORD>(count - 1) : Request->currentPage - 1;
  InvalidateRect(dialog, nullptr, FALSE);
}

void Recompose(HWND dialog) {
  Background.reset();
  RECT client{};
  GetClientRect(dialog, &client);
  Background = ComposeAboutBackground(Request->instance, client.right, client.bottom);
}

void PaintAboutPage(HWND dialog) {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(dialog, &paint);
  RECT client{};
  GetClientRect(dialog, &client);
  // Composing also happens lazily here. If it failed, it is tried again on every paint.
  if (Background == nullptr) Recompose(dialog);
  RECT text = client;
  if (Background != nullptr) {
    MemoryDc picture(Background->Bitmap());
    BitBlt(dc, 0, 0, client.right, client.bottom, picture.Get(), 0, 0, SRCCOPY);
    // The text is limited to the band between the top layers and the highest bottom layer. Without
    // a background it uses the whole client area.
    text.top = Background->TextTop();
    text.bottom = Background->TextBottom();
  }
  const int count = PageCount(*Request);
  // This check also covers a request with no pages.
  if (static_cast<int>(Request->currentPage) < count) {
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, Request->pages[Request->currentPage], -1, &text, DT_CENTER | DT_WORDBREAK);
  }
  EndPaint(dialog, &paint);
  // The soft key changes only after EndPaint. SetSoftKey finds the button by IDM_NEXT and gives it
  // IDM_DONE with the "Done" caption, so the next press ends the screen.
  if (Wrapped) {
    SetSoftKey(dialog, IDM_DONE, IDM_NEXT, IDS_DONE);
    Wrapped = false;
  }
}

void VisitWebsite() {
  const std::u16string address = WebAddress(*Request);
  if (!address.empty()) OpenInBrowser(address.c_str());
}

void EndAbout(HWND dialog) {
  Background.reset();
  // A result of 1 is what makes ShowAboutDialog return TRUE.
  EndDialog(dialog, 1);
}

}  // namespace

AboutBackground::AboutBackground(ScopedBitmap bitmap, LONG textTop, LONG textBottom)
    : bitmap_(std::move(bitmap)), textTop_(textTop), textBottom_(textBottom) {}

std::unique_ptr<AboutBackground> RenderLayers(std::span<const AboutLayer> layers, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  // The target is a 32-bit bitmap with one plane, and the layers are drawn into it in order, so
  // later layers cover earlier ones.
  ScopedBitmap composed(CreateBitmap(width, height, 1, 32, nullptr));
  if (!composed) return nullptr;
  LONG top = 0;
  LONG bottom = height;
  {
    MemoryDc target(composed.Get());
    MemoryDc source(nullptr);
    for (const AboutLayer& layer : layers) {
      BITMAP info{};
      // A null bitmap, for example one that failed to load, or a handle that cannot be queried is
      // left out.
      if (layer.bitmap == nullptr || GetObjectW(layer.bitmap, sizeof(info), &info) == 0) continue;
      const Span x = PlaceHorizontally(layer.horizontal, width, info.bmWidth);
      const Span y = PlaceVertically(layer.vertical, height, info.bmHeight);
      // These checks come before the extent check, so a layer drawn at zero size still moves the
      // text band.
      if (layer.vertical == AboutVertical::Top) top = info.bmHeight;
      // Each Bottom layer sets this value, so the last one wins. Example: height 320 with a
      // 40-pixel strip sets 280, then a 60-pixel logo sets 260.
      if (layer.vertical == AboutVertical::Bottom) bottom = y.start;
      if (x.extent <= 0 || y.extent <= 0) continue;
      source.Select(layer.bitmap);
      if (layer.flags & kAboutLayerTransparent) {
        TransparentImage(target.Get(), x.start, y.start, x.extent, y.extent, source.Get(), 0, 0, info.bmWidth,
                         info.bmHeight, GetPixel(source.Get(), 0, 0));
      } else {
        StretchBlt(target.Get(), x.start, y.start, x.extent, y.extent, source.Get(), 0, 0, info.bmWidth, info.bmHeight,
                   SRCCOPY);
      }
    }
  }
  // With no Top layer the band starts at 0 + 8.
  return std::make_unique<AboutBackground>(std::move(composed), top + kTextTopMargin, bottom);
}

std::unique_ptr<AboutBackground> ComposeAboutBackground(HINSTANCE instance, int width, int height) {
  const ScopedBitmap background = LoadAboutBitmap(instance, IDB_ABOUT_BACKGROUND);
  const ScopedBitmap strip = LoadAboutBitmap(instance, IDB_ABOUT_STRIP);
  const ScopedBitmap logo = LoadAboutBitmap(instance, IDB_ABOUT_LOGO);
  // Background, strip, then logo. The loaded bitmaps stay owned by the ScopedBitmaps above and are
  // freed on return, after RenderLayers has copied them into its own bitmap.
  const std::array layers{
      AboutLayer{background.Get(), AboutHorizontal::Stretched, AboutVertical::Stretched, 0},
      AboutLayer{strip.Get(), AboutHorizontal::Stretched, AboutVertical::Bottom, 0},
      AboutLayer{logo.Get(), AboutHorizontal::Right, AboutVertical::Bottom, kAboutLayerTransparent},
  };
  return RenderLayers(layers, width, height);
}

BOOL ShowAboutBox(HWND owner, HINSTANCE instance, LPCWSTR productText) {
  AboutRequest request{};
  request.size = kAboutRequestSize;
  request.owner = owner;
  request.instance = instance;
  // These strings must outlive the dialog, because request.pages points into them. The modal
  // DialogBoxParamW returns before they are destroyed.
  std::vector<std::u16string> texts{
      productText != nullptr && productText[0] != u'\0' ? std::u16string(productText) : kProductFallback,
      LoadText(instance, IDS_ABOUT_LEGAL, kLegalFallback),
      LoadText(instance, IDS_ABOUT_SUPPORT, kSupportFallback),
  };
  // The web page only with an address to show.
  if (!WebAddress(request).empty()) texts.push_back(LoadText(instance, IDS_ABOUT_WEB, u""));
  // Slots after the texts stay null from the zeroed request, and that null ends PageCount.
  for (std::size_t i = 0; i < texts.size(); ++i) request.pages[i] = texts[i].c_str();
  Opened = false;
  if (ShowAboutDialog(&request)) return TRUE;
  // A screen that came up but ended without result 1 is not treated as a failure and shows no
  // message.
  if (Opened) return FALSE;
  const std::u16string failed = LoadText(instance, IDS_ABOUT_FAILED, kAboutFailedFallback);
  MessageBoxW(owner, failed.c_str(), u"About", MB_OK);
  return FALSE;
}

BOOL ShowAboutDialog(AboutRequest* request) {
  return DialogBoxParamW(request->instance, MAKEINTRESOURCEW(IDD_ABOUT), request->owner, &AboutDialogProc,
                         reinterpret_cast<LPARAM>(request)) == 1
             ? TRUE
             : FALSE;
}

INT_PTR AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages sent before WM_INITDIALOG, or after WM_DESTROY, find Request null and go to default
  // handling.
  if (message != WM_INITDIALOG && Request == nullptr) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      Request = reinterpret_cast<AboutRequest*>(lParam);
      Wrapped = false;
      Background.reset();
      if (!InitSoftKeyDialog(dialog, Request->instance, IDR_ABOUT_BAR, kDialogFlags, TRUE)) {
        // When the menu bar cannot be made, the result is not 1 and Opened stays false, so
        // ShowAboutBox reports the failure.
        EndDialog(dialog, -10);
        return TRUE;
      }
      AddHelpMenuItem(dialog, IDM_ABOUT_MENU);
      DropVisitWebsiteWithoutAddress(dialog);
      Opened = true;
      return TRUE;
    case WM_SIZE:
      Recompose(dialog);
      return TRUE;
    case WM_PAINT:
      PaintAboutPage(dialog);
      return TRUE;
    case WM_KEYUP:
      if (wParam == VK_RIGHT || wParam == VK_DOWN) {
        NextPage(dialog);
      } else if (wParam == VK_LEFT || wParam == VK_UP) {
        PreviousPage(dialog);
      } else {
        return FALSE;
      }
      return TRUE;
    case WM_HOTKEY:
      // Back-key notices come through here because InitSoftKeyDialog overrode that key. Only its
      // key-up ends the screen, by way of IDOK.
      if (HIWORD(lParam) != VK_TBACK) return FALSE;
      if (LOWORD(lParam) & MOD_KEYUP) SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDM_NEXT:
          NextPage(dialog);
          return TRUE;
        case IDOK:
        case IDCANCEL:
        case IDM_DONE:
          EndAbout(dialog);
          return TRUE;
        case IDM_VISIT_WEBSITE:
          VisitWebsite();
          return TRUE;
        case IDM_HELP:
          ShowHelp(dialog, IDS_HELP_ABOUT);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_HELP:
      ShowHelp(dialog, IDS_HELP_ABOUT);
      return TRUE;
    case WM_DESTROY:
      Background.reset();
      Request = nullptr;
      // FALSE lets the default handling of WM_DESTROY go on.
      return FALSE;
    default:
      return FALSE;
  }
}
