// Accelerator table 3 of the main window.
#include <array>

#include "platform/system.h"
#include "resources/CommandIds.h"
#include "resources/ResourceIds.h"
#include "resources/Resources.h"

namespace {

constexpr BYTE CtrlKey = FVIRTKEY | FCONTROL | FNOINVERT;

// Ctrl+Q sends IDOK, which the main window does not handle: the keys do nothing.
constexpr std::array MainAccelerators{
    AcceleratorEntry{CtrlKey, 0x41, IDM_ABOUT},  // Ctrl+A
    AcceleratorEntry{CtrlKey, 0x51, IDOK},       // Ctrl+Q
};

}  // namespace

std::span<const AcceleratorEntry> FindAccelerators(UINT id) {
  if (id == IDA_MAIN) return MainAccelerators;
  return {};
}
