// Resources of a module: strings, menus, dialog templates, RCDATA (the soft-key bars),
// accelerator tables and bitmap files. A module registers a provider with the device
// (RegisterResources); LoadStringW, LoadMenuW, DialogBoxParamW, SHCreateMenuBar and the others
// read through it. A provider's data lives as long as the registration: views and spans that it
// hands out stay valid for that time.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "platform/controls.h"
#include "platform/messages.h"
#include "platform/types.h"

// A menu entry: a command, a separator or a pop-up with entries of its own.
struct MenuItemResource {
  std::u16string_view text;  // empty for a separator
  UINT id;                   // command id; 0 for separators and pop-ups
  UINT flags;                // MF_POPUP, MF_SEPARATOR, MF_CHECKED, MF_GRAYED
  const MenuItemResource* children;
  std::size_t childCount;

  std::span<const MenuItemResource> Items() const { return {children, childCount}; }
};

// Positions and sizes are in dialog units of the template's font.
struct DialogControl {
  std::u16string_view className;
  std::u16string_view text;  // an up-down's text titles its full-screen choice
  UINT id;                   // IDC_STATIC for labels
  int x, y, cx, cy;
  DWORD style;  // WS_CHILD and WS_VISIBLE included where the control starts visible
};

struct DialogTemplate {
  std::u16string_view title;
  DWORD style;
  int x, y, cx, cy;
  std::u16string_view fontFace;
  WORD fontSize;                            // points
  std::span<const DialogControl> controls;  // in z-order
};

inline constexpr BYTE FVIRTKEY = 0x1;
inline constexpr BYTE FNOINVERT = 0x2;
inline constexpr BYTE FSHIFT = 0x4;
inline constexpr BYTE FCONTROL = 0x8;

struct AcceleratorEntry {
  BYTE flags;  // FVIRTKEY, FCONTROL, FNOINVERT
  WORD key;    // virtual key
  WORD command;
};

// What a module offers; every lookup answers "none" for an id it does not have.
struct ResourceProvider {
  virtual ~ResourceProvider() = default;
  virtual std::optional<std::u16string_view> String(UINT) const { return std::nullopt; }
  virtual const DialogTemplate* Dialog(UINT) const { return nullptr; }
  // The top-level entries of a menu; a menu may be empty.
  virtual std::optional<std::span<const MenuItemResource>> Menu(UINT) const { return std::nullopt; }
  virtual std::span<const BYTE> RcData(UINT) const { return {}; }
  virtual std::span<const AcceleratorEntry> Accelerators(UINT) const { return {}; }
  virtual std::optional<std::filesystem::path> BitmapFile(UINT) const { return std::nullopt; }
};

// Makes `provider` the resources of `module` on the current device (null provider: forgets the
// module). A null module stands for the one module registered first.
void RegisterResources(HINSTANCE module, const ResourceProvider* provider);
// The provider of `module` (null: the first registered), or null when none is registered.
const ResourceProvider* FindResources(HINSTANCE module);

// Turns a resource id into the name argument of the Load calls, as MAKEINTRESOURCE does.
inline LPCWSTR MAKEINTRESOURCEW(UINT id) { return reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(id & 0xFFFF)); }
// The id of a name made by MAKEINTRESOURCEW, or none for a real string.
inline std::optional<UINT> ResourceIdOf(LPCWSTR name) {
  const auto value = reinterpret_cast<std::uintptr_t>(name);
  if (value > 0xFFFF) return std::nullopt;
  return static_cast<UINT>(value);
}

// String `id` of `module`: copies at most max - 1 characters and a terminator and returns the
// number copied; with `max` 0 stores a pointer to the read-only text (not terminated) in
// *(LPCWSTR*)buffer and returns its length. 0 when there is no such string.
int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int max);

HACCEL LoadAcceleratorsW(HINSTANCE module, LPCWSTR name);
BOOL DestroyAcceleratorTable(HACCEL table);
// A WM_KEYDOWN whose key and Control state match an entry becomes WM_COMMAND (the command in the
// low word, 1 in the high word) sent to `hwnd`; returns nonzero when the message was translated.
int TranslateAcceleratorW(HWND hwnd, HACCEL table, const MSG* msg);
