#include "platform/headless/HeadlessShell.h"

#include "platform/ShellState.h"
#include "platform/cursor.h"
#include "platform/device.h"
#include "platform/headless/HeadlessBackend.h"

namespace headless {

namespace {
ShellState& Shell() { return Device::Current().Shell(); }
}  // namespace

bool PressSoftKey(int key) {
  const bool pressed = Shell().Bars().Press(key);
  PumpUntilIdle();
  return pressed;
}

std::vector<std::u16string> SoftKeyCaptions() {
  std::vector<std::u16string> captions;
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
  if (const auto* entries = Shell().Menus().Entries(popup.Levels().back().menu)) {
    for (const MenuEntry& entry : *entries) texts.push_back(entry.text);
  }
  return texts;
}

int MenuSelection() {
  const PopupMenu& popup = Shell().Popup();
  return popup.IsOpen() ? popup.Levels().back().selected : -1;
}

const std::vector<std::vector<std::string>>& LaunchedCommands() { return Shell().Launched(); }

const std::vector<UINT>& Beeps() { return Shell().Beeps(); }

bool WaitCursorShown() { return Shell().Cursor() == LoadCursorW(nullptr, IDC_WAIT); }

}  // namespace headless
