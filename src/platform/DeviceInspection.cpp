/*
 * Lets code outside the device layer inspect the current device (windows, screen surface, soft
 * keys, title, open menu, launched commands, beeps) and press a soft key. Each call goes through
 * Device::Current() to its core, shell or drawing table.
 */
#include "platform/DeviceInspection.h"

#include "ControlBase.h"
#include "DialogState.h"
#include "GdiTable.h"
#include "ShellState.h"
#include "WindowRecords.h"
#include "platform/DeviceCore.h"
#include "platform/device.h"

namespace inspection {

namespace {
ShellState& Shell() { return Device::Current().Shell(); }
const Window* RecordOf(HWND hwnd) { return Device::Current().Core().Find(hwnd); }
}  // namespace

const Surface& Screen() { return *Device::Current().Gdi().Screen(); }

bool IsDialog(HWND hwnd) { return FindDialogState(hwnd) != nullptr; }

std::u16string ClassName(HWND hwnd) {
  const Window* window = RecordOf(hwnd);
  // A handle that names no window gives an empty name.
  return window != nullptr ? window->windowClass->name : std::u16string();
}

// The leading :: calls the device layer's global HasClass; unqualified, the call would resolve to
// this function and recurse.
bool HasClass(HWND hwnd, std::u16string_view className) { return ::HasClass(hwnd, className); }

std::u16string WindowText(HWND hwnd) {
  const Window* window = RecordOf(hwnd);
  return window != nullptr ? window->text : std::u16string();
}

bool PressSoftKey(int key) { return Shell().Bars().Press(key); }

std::vector<std::u16string> SoftKeyCaptions() {
  std::vector<std::u16string> captions;
  // No current bar gives an empty list.
  if (const SoftKeyBar* bar = Shell().Bars().Current()) {
    for (const SoftKey& key : bar->keys) captions.push_back(key.caption);
  }
  return captions;
}

std::u16string TitleText() { return Shell().Chrome().Title(); }

std::vector<std::u16string> MenuEntries() {
  std::vector<std::u16string> texts;
  const PopupMenu& popup = Shell().Popup();
  if (!popup.IsOpen()) return texts;
  // Only the innermost open level is listed; a menu with no entries gives an empty list.
  if (const auto* entries = Shell().Menus().Entries(popup.Levels().back().menu)) {
    for (const MenuEntry& entry : *entries) texts.push_back(entry.text);
  }
  return texts;
}

int MenuSelection() {
  const PopupMenu& popup = Shell().Popup();
  // -1 when no popup is open.
  return popup.IsOpen() ? popup.Levels().back().selected : -1;
}

const std::vector<std::vector<std::string>>& LaunchedCommands() { return Shell().Launched(); }

const std::vector<UINT>& Beeps() { return Shell().Beeps(); }

}  // namespace inspection
