/*
 * Forwards queries about soft keys, the title strip, the shown menu, launched programs and beeps
 * to the device's inspection calls. Only PressSoftKey acts, and it pumps until idle so the key's
 * effects are dispatched before the result returns.
 */
#include "platform/headless/HeadlessShell.h"

#include "platform/DeviceInspection.h"
#include "platform/cursor.h"
#include "platform/headless/HeadlessBackend.h"

namespace headless {

bool PressSoftKey(int key) {
  const bool pressed = inspection::PressSoftKey(key);
  PumpUntilIdle();
  return pressed;
}

std::vector<std::u16string> SoftKeyCaptions() { return inspection::SoftKeyCaptions(); }

std::u16string TitleText() { return inspection::TitleText(); }

std::vector<std::u16string> MenuEntries() { return inspection::MenuEntries(); }

int MenuSelection() { return inspection::MenuSelection(); }

const std::vector<std::vector<std::string>>& LaunchedCommands() { return inspection::LaunchedCommands(); }

const std::vector<UINT>& Beeps() { return inspection::Beeps(); }

// The wait cursor counts as shown when the current cursor is the system's IDC_WAIT cursor.
bool WaitCursorShown() { return GetCursor() == LoadCursorW(nullptr, IDC_WAIT); }

}  // namespace headless
