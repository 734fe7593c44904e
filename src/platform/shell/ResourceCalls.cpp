// The resources of registered modules: strings and accelerator tables.
#include "ShellState.h"
#include "platform/DeviceCore.h"
#include "platform/device.h"
#include "platform/resource.h"

namespace {
ShellState& Shell() { return Device::Current().Shell(); }
}  // namespace

void RegisterResources(HINSTANCE module, const ResourceProvider* provider) {
  // A null provider removes the module's registration.
  Shell().RegisterResources(module, provider);
}

const ResourceProvider* FindResources(HINSTANCE module) { return Shell().Resources(module); }

// Returns the count of characters copied, without the terminator; an unknown module or id gives an
// empty string and 0.
int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int max) {
  if (buffer == nullptr || max < 0) return 0;
  const ResourceProvider* resources = FindResources(module);
  std::optional<std::u16string_view> text = resources != nullptr ? resources->String(id) : std::nullopt;
  // With max zero the buffer receives a pointer to the stored text rather than a copy, and the
  // text's length is returned.
  if (max == 0) {
    if (!text) return 0;
    *reinterpret_cast<LPCWSTR*>(buffer) = text->data();
    return static_cast<int>(text->size());
  }
  // Room is kept for the terminator: "Hello" with max 4 becomes "Hel" and 3 is returned.
  const std::size_t count = text ? std::min<std::size_t>(text->size(), static_cast<std::size_t>(max - 1)) : 0;
  if (text) text->copy(buffer, count);
  buffer[count] = u'\0';
  return static_cast<int>(count);
}

HACCEL LoadAcceleratorsW(HINSTANCE module, LPCWSTR name) {
  const ResourceProvider* resources = FindResources(module);
  auto id = ResourceIdOf(name);
  if (resources == nullptr || !id) return nullptr;
  std::span<const AcceleratorEntry> entries = resources->Accelerators(*id);
  // An id with no entries makes no table.
  return entries.empty() ? nullptr : Shell().AddAccelerators(entries);
}

BOOL DestroyAcceleratorTable(HACCEL table) { return Shell().DestroyAccelerators(table) ? TRUE : FALSE; }

int TranslateAcceleratorW(HWND hwnd, HACCEL table, const MSG* msg) {
  const std::span<const AcceleratorEntry>* entries = Shell().Accelerators(table);
  // Only WM_KEYDOWN is matched, against virtual-key entries whose Ctrl and Shift flags equal the
  // current state exactly; the first match is sent and ends the search.
  if (entries == nullptr || msg == nullptr || hwnd == nullptr || msg->message != WM_KEYDOWN) return 0;
  const bool ctrl = Device::Current().Core().CtrlDown();
  const bool shift = Device::Current().Core().ShiftDown();
  for (const AcceleratorEntry& entry : *entries) {
    if (!(entry.flags & FVIRTKEY) || entry.key != msg->wParam) continue;
    if (((entry.flags & FCONTROL) != 0) != ctrl || ((entry.flags & FSHIFT) != 0) != shift) continue;
    // The high word 1 marks the command as coming from an accelerator.
    SendMessageW(hwnd, WM_COMMAND, static_cast<WPARAM>(entry.command) | (WPARAM{1} << 16), 0);
    return 1;
  }
  return 0;
}
