// Accelerator table 3 of the main window, and the desktop's keys translated before it.
#include <array>

#include "platform/DesktopInput.h"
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

constexpr BYTE PlainKey = FVIRTKEY | FNOINVERT;

// The keys a desktop user expects of a reader. The phone has none of them, so they reach the
// viewer only from the window (and the headless --keys); Ctrl+Q ends the viewer here, before
// table 3 gives it the phone's meaning.
constexpr std::array DesktopAccelerators{
    AcceleratorEntry{PlainKey, VK_SPACE, IDM_NEXT_PAGE},
    AcceleratorEntry{PlainKey | FSHIFT, VK_SPACE, IDM_PREVIOUS_PAGE},
    AcceleratorEntry{PlainKey, VK_HOME, IDM_FIRST_PAGE},
    AcceleratorEntry{PlainKey, VK_END, IDM_LAST_PAGE},
    AcceleratorEntry{PlainKey, VK_F3, IDM_FIND_NEXT},
    AcceleratorEntry{CtrlKey, 0x46, IDM_FIND},  // Ctrl+F
    AcceleratorEntry{CtrlKey, 0x4F, IDM_OPEN},  // Ctrl+O
    AcceleratorEntry{CtrlKey, 0x51, IDM_EXIT},  // Ctrl+Q
    AcceleratorEntry{CtrlKey, VK_OEM_PLUS, IDM_FONT_LARGER},
    AcceleratorEntry{CtrlKey, VK_OEM_MINUS, IDM_FONT_SMALLER},
};

}  // namespace

std::span<const AcceleratorEntry> FindAccelerators(UINT id) {
  if (id == IDA_MAIN) return MainAccelerators;
  if (id == IDA_DESKTOP) return DesktopAccelerators;
  return {};
}
