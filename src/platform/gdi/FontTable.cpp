/*
 * Keeps the fonts and device contexts behind HFONT and HDC and implements the GDI text functions
 * on top of them. Each handle is an id cast to a pointer type, and fonts and contexts take their
 * ids from one counter. The stock system font has a fixed id and is only made when first needed.
 * The free functions reach the table through the current device, and every text query runs inside
 * UseDc, so measuring happens under the table's lock. Select hands objects that are not fonts to
 * the drawing-object table while this lock is held.
 */
#include "FontTable.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "DeviceFont.h"
#include "GdiTable.h"
#include "platform/DeviceCore.h"
#include "platform/font.h"

namespace {

// GDI objects and device contexts share one id space, apart from the windows'. Stock objects take
// their GetStockObject index above the base; the rest are numbered after them.
constexpr std::uintptr_t kGdiBase = 0x40000000;
// Ids below this stay free for stock objects, so a counted id never equals a stock one.
constexpr std::uintptr_t kFirstId = kGdiBase + 0x100;
constexpr std::uintptr_t kStockSystemFont = kGdiBase + SYSTEM_FONT;
constexpr int kSystemFontPoints = 9;

template <class Handle>
std::uintptr_t Id(Handle handle) {
  return reinterpret_cast<std::uintptr_t>(handle);
}

template <class Handle>
Handle ToHandle(std::uintptr_t id) {
  return reinterpret_cast<Handle>(id);
}

template <std::size_t N>
void CopyName(std::u16string_view name, WCHAR (&out)[N]) {
  // Truncates to N - 1 units so the terminator always fits: a 40-unit name in a 32-unit field
  // keeps 31.
  const std::size_t length = std::min(name.size(), N - 1);
  std::copy_n(name.begin(), length, out);
  out[length] = u'\0';
}

FontTable& Fonts() { return Device::Current().Fonts(); }

}  // namespace

FontTable::FontTable(const DeviceProfile& profile) : profile_(profile), nextId_(kFirstId) {}

FontTable::~FontTable() = default;

FontLibrary* FontTable::LibraryLocked() {
  // Opens on first use; when opening fails, library_ stays null and the next call tries again.
  if (!library_) library_ = FontLibrary::Open();
  return library_.get();
}

LOGFONTW FontTable::StockRequest() const {
  LOGFONTW request{};
  // A negative height asks for that em height in pixels: 9 points at 96 pixels per inch gives
  // -(864 / 72) = -12.
  request.lfHeight = -(kSystemFontPoints * profile_.pixelsPerInch / 72);
  request.lfWeight = FW_BOLD;
  request.lfQuality = CLEARTYPE_COMPAT_QUALITY;
  return request;
}

std::shared_ptr<DeviceFont> FontTable::FontLocked(std::uintptr_t id) {
  if (id == kStockSystemFont) {
    // The stock font is created once and kept; when the library or the font cannot be had it stays
    // null and a later call tries again.
    if (!stockFont_) {
      if (FontLibrary* library = LibraryLocked())
        stockFont_ = DeviceFont::Create(*library, StockRequest(), profile_.pixelsPerInch);
    }
    return stockFont_;
  }
  auto found = fonts_.find(id);
  return found != fonts_.end() ? found->second : nullptr;
}

HFONT FontTable::CreateFont(const LOGFONTW& request) {
  std::lock_guard lock(mutex_);
  FontLibrary* library = LibraryLocked();
  if (library == nullptr) return nullptr;
  std::shared_ptr<DeviceFont> font = DeviceFont::Create(*library, request, profile_.pixelsPerInch);
  if (!font) return nullptr;
  // An id is taken only once the font exists, so a failed request uses none.
  const std::uintptr_t id = NewId();
  fonts_.emplace(id, std::move(font));
  return ToHandle<HFONT>(id);
}

HGDIOBJ FontTable::Select(HDC dc, HGDIOBJ object) {
  std::lock_guard lock(mutex_);
  auto context = dcs_.find(Id(dc));
  if (context == dcs_.end()) return nullptr;
  std::shared_ptr<DeviceFont> font = FontLocked(Id(object));
  // Anything that is not a live font (a pen, brush, bitmap or unknown handle) goes to the
  // drawing-object table, which is called while this lock is held.
  if (!font) {
    DeviceContext& record = context->second;
    return Device::Current().Gdi().Select(record.draw, record.kind == DcKind::Memory, object);
  }
  // A new context holds the stock font's handle, so its first font selection returns that handle.
  const HFONT previous = context->second.fontHandle;
  context->second.fontHandle = ToHandle<HFONT>(Id(object));
  context->second.font = std::move(font);
  return ToHandle<HGDIOBJ>(Id(previous));
}

bool FontTable::Delete(HGDIOBJ object) {
  std::lock_guard lock(mutex_);
  // The stock font reports success but stays.
  if (Id(object) == kStockSystemFont) return true;
  // Erasing drops only the table's reference; a context that has the font selected keeps its own
  // shared_ptr.
  return fonts_.erase(Id(object)) > 0;
}

HGDIOBJ FontTable::Stock(int index) const {
  return index == SYSTEM_FONT ? ToHandle<HGDIOBJ>(kStockSystemFont) : nullptr;
}

std::optional<LOGFONTW> FontTable::Request(HGDIOBJ object) {
  std::lock_guard lock(mutex_);
  if (Id(object) == kStockSystemFont) return StockRequest();
  auto found = fonts_.find(Id(object));
  if (found == fonts_.end()) return std::nullopt;
  return found->second->Request();
}

HDC FontTable::CreateDc(DcKind kind, HWND window) {
  std::lock_guard lock(mutex_);
  const std::uintptr_t id = NewId();
  // Every context starts with the stock font's handle and no loaded font; UseDc loads the font
  // when it is first needed.
  dcs_.emplace(id, DeviceContext{kind, window, ToHandle<HFONT>(kStockSystemFont), nullptr, DrawState{}});
  return ToHandle<HDC>(id);
}

bool FontTable::DeleteDc(HDC dc, DcKind kind, HWND window) {
  std::lock_guard lock(mutex_);
  auto context = dcs_.find(Id(dc));
  // Kind and window must both match, so ReleaseDC cannot free a memory context and DeleteDC cannot
  // free a window context.
  if (context == dcs_.end() || context->second.kind != kind || context->second.window != window) return false;
  dcs_.erase(context);
  return true;
}

bool FontTable::IsDc(HDC dc) {
  std::lock_guard lock(mutex_);
  return dcs_.contains(Id(dc));
}

bool FontTable::UseDc(HDC dc, const std::function<void(DeviceContext&, DeviceFont*)>& use) {
  std::lock_guard lock(mutex_);
  auto context = dcs_.find(Id(dc));
  if (context == dcs_.end()) return false;
  DeviceContext& record = context->second;
  // Loads the selected font lazily; when that fails the font stays null, `use` gets null, and the
  // next call tries again.
  if (!record.font) record.font = FontLocked(Id(record.fontHandle));
  // `use` runs with the lock held, so it must not call back into this table, whose std::mutex
  // would then be locked a second time.
  use(record, record.font.get());
  return true;
}

bool FontTable::UseContext(HDC dc, const std::function<void(DeviceContext&)>& use) {
  std::lock_guard lock(mutex_);
  auto context = dcs_.find(Id(dc));
  if (context == dcs_.end()) return false;
  use(context->second);
  return true;
}

std::shared_ptr<DeviceFont> FontTable::SelectedFont(HDC dc) {
  std::shared_ptr<DeviceFont> font;
  UseDc(dc, [&](DeviceContext& record, DeviceFont*) { font = record.font; });
  return font;
}

int FontTable::Advance(DeviceFont& font, char32_t c) {
  std::lock_guard lock(mutex_);
  // The lock serialises this with drawing and measuring on other threads that use the same font.
  return font.Advance(c);
}

std::size_t FontTable::Fit(DeviceFont& font, std::u16string_view text, std::int64_t maxExtent) {
  std::lock_guard lock(mutex_);
  return font.Measure(text, maxExtent, nullptr).units;
}

std::vector<std::u16string> FontTable::Families() {
  std::lock_guard lock(mutex_);
  FontLibrary* library = LibraryLocked();
  return library != nullptr ? library->Families() : std::vector<std::u16string>{};
}

std::vector<FontStyle> FontTable::Styles(std::u16string_view family) {
  std::lock_guard lock(mutex_);
  FontLibrary* library = LibraryLocked();
  return library != nullptr ? library->Styles(family) : std::vector<FontStyle>{};
}

HFONT CreateFontIndirectW(const LOGFONTW* font) { return font != nullptr ? Fonts().CreateFont(*font) : nullptr; }

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) { return Fonts().Select(dc, object); }

BOOL DeleteObject(HGDIOBJ object) {
  // Fonts are tried first; the drawing-object table is asked only when the handle is not a font.
  return Fonts().Delete(object) || Device::Current().Gdi().Delete(object) ? TRUE : FALSE;
}

HGDIOBJ GetStockObject(int index) {
  if (HGDIOBJ font = Fonts().Stock(index)) return font;
  return Device::Current().Gdi().Stock(index);
}

int GetObjectW(HGDIOBJ object, int size, LPVOID out) {
  std::optional<LOGFONTW> request = Fonts().Request(object);
  // A handle that is neither the stock font nor a created font is answered as a bitmap.
  if (!request) return GetBitmapObject(object, size, out);
  // A null buffer asks only for the size.
  if (out == nullptr) return sizeof(LOGFONTW);
  if (size < static_cast<int>(sizeof(LOGFONTW))) return 0;
  std::memcpy(out, &*request, sizeof(LOGFONTW));
  return sizeof(LOGFONTW);
}

HDC GetDC(HWND hwnd) {
  // A null window asks for a screen context; a non-null window must still be live.
  if (hwnd != nullptr && !Device::Current().Core().IsLive(hwnd)) return nullptr;
  return Fonts().CreateDc(DcKind::Window, hwnd);
}

int ReleaseDC(HWND hwnd, HDC dc) { return Fonts().DeleteDc(dc, DcKind::Window, hwnd) ? 1 : 0; }

HDC CreateCompatibleDC(HDC dc) {
  // A null source is allowed; any other source must be a live context.
  if (dc != nullptr && !Fonts().IsDc(dc)) return nullptr;
  return Fonts().CreateDc(DcKind::Memory, nullptr);
}

BOOL DeleteDC(HDC dc) { return Fonts().DeleteDc(dc, DcKind::Memory, nullptr) ? TRUE : FALSE; }

BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, int* fit, int* dx, SIZE* size) {
  // A negative count, or missing text with a nonzero count, fails before any context is looked up.
  if (count < 0 || (text == nullptr && count > 0)) return FALSE;
  bool measured = false;
  Fonts().UseDc(dc, [&](DeviceContext&, DeviceFont* font) {
    if (font == nullptr) return;
    const std::u16string_view line(text, static_cast<std::size_t>(count));
    // maxExtent is passed only when the caller asks for the fit; otherwise Measure gets nullopt.
    const DeviceFont::Extent extent =
        font->Measure(line, fit != nullptr ? std::optional<std::int64_t>(maxExtent) : std::nullopt, dx);
    if (fit != nullptr) *fit = static_cast<int>(extent.units);
    // The width is clamped to LONG_MAX from its 64-bit sum; the height is the font's full cell
    // height.
    if (size != nullptr)
      *size = {static_cast<LONG>(std::min<std::int64_t>(extent.width, LONG_MAX)), font->Metrics().tmHeight};
    measured = true;
  });
  // FALSE when the context is not live or its font cannot be loaded.
  return measured ? TRUE : FALSE;
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size) {
  return GetTextExtentExPointW(dc, text, count, 0, nullptr, nullptr, size);
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) {
  if (metrics == nullptr) return FALSE;
  bool known = false;
  Fonts().UseDc(dc, [&](DeviceContext&, DeviceFont* font) {
    if (font == nullptr) return;
    *metrics = font->Metrics();
    known = true;
  });
  return known ? TRUE : FALSE;
}

int GetTextFaceW(HDC dc, int count, LPWSTR name) {
  std::u16string family;
  bool known = false;
  Fonts().UseDc(dc, [&](DeviceContext&, DeviceFont* font) {
    if (font == nullptr) return;
    family = font->Family();
    known = true;
  });
  if (!known) return 0;
  // Without a buffer, returns the length the name needs including its terminator.
  if (name == nullptr) return static_cast<int>(family.size()) + 1;
  if (count < 1) return 0;
  // Truncates to count - 1 units plus the terminator: "Arial" with count 3 stores "Ar" and returns
  // 3.
  const std::size_t kept = std::min(family.size(), static_cast<std::size_t>(count) - 1);
  family.copy(name, kept);
  name[kept] = u'\0';
  return static_cast<int>(kept) + 1;
}

int EnumFontFamiliesW(HDC dc, LPCWSTR family, FONTENUMPROCW proc, LPARAM lParam) {
  if (proc == nullptr || !Fonts().IsDc(dc)) return 0;
  TEXTMETRICW metrics{};
  metrics.tmPitchAndFamily = TMPF_VECTOR | TMPF_TRUETYPE;
  // Stays 1 when nothing is reported, so an empty enumeration returns 1; otherwise it holds proc's
  // last return value.
  int last = 1;
  auto report = [&](std::u16string_view name, const FontStyle* style) {
    ENUMLOGFONTW entry{};
    CopyName(name, entry.elfLogFont.lfFaceName);
    entry.elfLogFont.lfWeight = style != nullptr ? style->weight : FW_NORMAL;
    entry.elfLogFont.lfItalic = style != nullptr && style->italic ? 1 : 0;
    // The full name is the family and style joined by a space, e.g. "Arial Bold"; without a style
    // it is just the family.
    CopyName(style != nullptr ? std::u16string(name) + u" " + style->name : std::u16string(name), entry.elfFullName);
    if (style != nullptr) CopyName(style->name, entry.elfStyle);
    metrics.tmWeight = entry.elfLogFont.lfWeight;
    metrics.tmItalic = entry.elfLogFont.lfItalic;
    last = proc(&entry, &metrics, TRUETYPE_FONTTYPE, lParam);
    // A zero from proc stops the enumeration.
    return last != 0;
  };
  // With no family given, there is one entry per family at normal weight, upright; otherwise there
  // is one entry per style of the named family.
  if (family == nullptr || *family == u'\0') {
    for (const std::u16string& name : Fonts().Families()) {
      if (!report(name, nullptr)) break;
    }
  } else {
    const std::u16string_view name(family);
    for (const FontStyle& style : Fonts().Styles(name)) {
      if (!report(name, &style)) break;
    }
  }
  return last;
}
