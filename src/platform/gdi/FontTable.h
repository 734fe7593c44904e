// Fonts and device contexts of the device: the objects behind HFONT and HDC. A handle is an id that
// is never reused, so a stale or foreign handle finds nothing and the call fails. Every operation
// takes the table's lock: a pagination worker measures text while the user-interface thread draws.
// FreeType and fontconfig start on the first use of a font.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "DrawState.h"
#include "platform/device.h"

class DeviceFont;
class FontLibrary;
struct FontStyle;

enum class DcKind { Window, Memory };

// A device context: where it draws and what is selected into it.
struct DeviceContext {
  DcKind kind;
  HWND window;  // the window of a window context; null for the screen and for memory contexts
  HFONT fontHandle;
  std::shared_ptr<DeviceFont> font;  // the selected font; null until the stock font is first needed
  DrawState draw;
};

class FontTable {
 public:
  explicit FontTable(const DeviceProfile& profile);
  ~FontTable();
  FontTable(const FontTable&) = delete;
  FontTable& operator=(const FontTable&) = delete;

  // Null when no font can be matched and loaded.
  HFONT CreateFont(const LOGFONTW& request);
  // Selects a font, pen, brush or bitmap into a context and returns the object of its kind that it
  // replaces; null when either is not live.
  HGDIOBJ Select(HDC dc, HGDIOBJ object);
  // Deletes a font. A context that has it selected keeps using it until another font is selected.
  // Stock objects are never deleted.
  bool Delete(HGDIOBJ object);
  HGDIOBJ Stock(int index) const;
  // The record a live font was made from.
  std::optional<LOGFONTW> Request(HGDIOBJ object);

  HDC CreateDc(DcKind kind, HWND window);
  // Deletes a context of that kind and window; false for any other handle.
  bool DeleteDc(HDC dc, DcKind kind, HWND window);
  bool IsDc(HDC dc);
  // Runs `use` under the table's lock with the context and its selected font (null when that font
  // cannot be loaded); false when `dc` is not live.
  bool UseDc(HDC dc, const std::function<void(DeviceContext&, DeviceFont*)>& use);
  // The same without loading the selected font, for drawing that needs none.
  bool UseContext(HDC dc, const std::function<void(DeviceContext&)>& use);
  // The font selected into a live context (loaded if need be); null when `dc` is not live or its
  // font cannot be loaded. The font stays usable while it is held, as for a context.
  std::shared_ptr<DeviceFont> SelectedFont(HDC dc);
  // A font's advance for `c` (DeviceFont::Advance) under the table's lock, for a TextMeasurer
  // that meets a character it has not measured before.
  int Advance(DeviceFont& font, char32_t c);
  // The fit of GetTextExtentExPointW with `font` under the table's lock, for a TextMeasurer that
  // meets text that needs shaping.
  std::size_t Fit(DeviceFont& font, std::u16string_view text, std::int64_t maxExtent);

  std::vector<std::u16string> Families();
  std::vector<FontStyle> Styles(std::u16string_view family);

 private:
  FontLibrary* LibraryLocked();
  std::shared_ptr<DeviceFont> FontLocked(std::uintptr_t id);
  LOGFONTW StockRequest() const;
  std::uintptr_t NewId() { return nextId_++; }

  const DeviceProfile& profile_;
  std::mutex mutex_;
  std::unique_ptr<FontLibrary> library_;
  std::shared_ptr<DeviceFont> stockFont_;
  std::unordered_map<std::uintptr_t, std::shared_ptr<DeviceFont>> fonts_;
  std::unordered_map<std::uintptr_t, DeviceContext> dcs_;
  std::uintptr_t nextId_;
};
