// The viewer's resources as constant tables: string table, menus, dialog templates, soft-key bars
// (RCDATA) and the accelerator table. The record types and style bits are the device's
// (platform/resource.h, platform/controls.h, platform/menu.h, platform/shell.h); ids are in
// resources/ResourceIds.h, command ids in resources/CommandIds.h. Everything here is constant data
// that lives for the whole process; the views and spans stay valid.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "platform/resource.h"

// The text of string `id`; none when the table has no such string.
std::optional<std::u16string_view> FindString(UINT id);

// The top-level entries of menu `id`; none when there is no such menu. A menu may be empty.
std::optional<std::span<const MenuItemResource>> FindMenu(UINT id);

// The template of dialog `id`, or null.
const DialogTemplate* FindDialogTemplate(UINT id);

// The bytes of RCDATA resource `id` (the soft-key bars); empty when there is none.
std::span<const BYTE> FindRcData(UINT id);

// The entries of accelerator table `id`; empty when there is none.
std::span<const AcceleratorEntry> FindAccelerators(UINT id);

// The viewer module's resources for RegisterResources; also the bitmap files of the About screen,
// looked up in the data folder (CSIDL_WINDOWS).
const ResourceProvider& ViewerResources();
