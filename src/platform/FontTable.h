// Fonts and device contexts of the device: the objects behind HFONT and HDC.
#pragma once

#include "platform/device.h"

class FontTable {
 public:
  explicit FontTable(const DeviceProfile& profile);
  ~FontTable();
  FontTable(const FontTable&) = delete;
  FontTable& operator=(const FontTable&) = delete;

 private:
  const DeviceProfile& profile_;
};
