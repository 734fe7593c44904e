// The files dropped on the device's window, as WM_DROPFILES hands them to the program.
#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/DesktopInput.h"
#include "platform/DeviceCore.h"
#include "platform/device.h"

// Each drop handle stands for exactly one file. Index 0xFFFFFFFF asks for the count (1), index 0
// reads the path, and any other index gives 0. With no buffer, the result is the path length
// without its terminator.
UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR file, UINT size) {
  const std::u16string* path = Device::Current().Core().DroppedFile(reinterpret_cast<std::uintptr_t>(drop));
  if (path == nullptr) return 0;
  if (index == 0xFFFFFFFFu) return 1;
  if (index != 0) return 0;
  if (file == nullptr) return static_cast<UINT>(path->size());
  if (size == 0) return 0;
  // The copy is cut short to leave room for the terminator: a 10-character path into size 4 copies
  // 3 characters and returns 3.
  const std::size_t copied = std::min<std::size_t>(path->size(), size - 1);
  path->copy(file, copied);
  file[copied] = u'\0';
  return static_cast<UINT>(copied);
}

void DragFinish(HDROP drop) { Device::Current().Core().ForgetDroppedFile(reinterpret_cast<std::uintptr_t>(drop)); }
