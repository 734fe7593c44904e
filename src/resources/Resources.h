// The viewer's resources as constant tables: string table, menus, dialog templates, soft-key bars
// (RCDATA) and the accelerator table. Ids are in resources/ResourceIds.h, command ids in
// resources/CommandIds.h, style and flag bits in resources/ControlStyles.h. Everything here is
// constant data that lives for the whole process; the views and spans stay valid.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "platform/types.h"

// The text of string `id`; none when the table has no such string.
std::optional<std::u16string_view> FindString(UINT id);

// A menu entry: a command, a separator or a pop-up with entries of its own.
struct MenuItemResource {
  std::u16string_view text;  // empty for a separator
  UINT id;                   // command id; 0 for separators and pop-ups
  UINT flags;                // MF_POPUP, MF_SEPARATOR, MF_CHECKED, MF_GRAYED
  const MenuItemResource* children;
  std::size_t childCount;

  std::span<const MenuItemResource> Items() const { return {children, childCount}; }
};

// The top-level entries of menu `id`; none when there is no such menu. A menu may be empty.
std::optional<std::span<const MenuItemResource>> FindMenu(UINT id);

// Control classes of the dialog templates.
inline constexpr std::u16string_view ClassStatic = u"static";
inline constexpr std::u16string_view ClassEdit = u"edit";
inline constexpr std::u16string_view ClassButton = u"button";
inline constexpr std::u16string_view ClassListBox = u"listbox";
inline constexpr std::u16string_view ClassUpDown = u"msctls_updown32";
inline constexpr std::u16string_view ClassListView = u"SysListView32";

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
  WORD fontSize;  // points
  std::span<const DialogControl> controls;  // in z-order
};

// The template of dialog `id`, or null.
const DialogTemplate* FindDialogTemplate(UINT id);

// The bytes of RCDATA resource `id` (the soft-key bars); empty when there is none.
std::span<const BYTE> FindRcData(UINT id);

struct AcceleratorEntry {
  BYTE flags;  // FVIRTKEY, FCONTROL, FNOINVERT
  WORD key;    // virtual key
  WORD command;
};

// The entries of accelerator table `id`; empty when there is none.
std::span<const AcceleratorEntry> FindAccelerators(UINT id);
