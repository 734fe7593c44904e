// What the device keeps for its shell side: the modules' resources, menus, accelerator tables,
// soft-key bars, the shown pop-up menu, the cursor and beeps, and the strips it draws itself.
// One per device; user-interface thread only.
#pragma once

#include <map>
#include <span>
#include <string>
#include <vector>

#include "DeviceChrome.h"
#include "MenuTable.h"
#include "PopupMenu.h"
#include "SoftKeyBars.h"
#include "platform/resource.h"

class DeviceCore;

class ShellState {
 public:
  explicit ShellState(DeviceCore& core);
  ~ShellState();
  ShellState(const ShellState&) = delete;
  ShellState& operator=(const ShellState&) = delete;

  void RegisterResources(HINSTANCE module, const ResourceProvider* provider);
  const ResourceProvider* Resources(HINSTANCE module) const;

  HACCEL AddAccelerators(std::span<const AcceleratorEntry> entries);
  const std::span<const AcceleratorEntry>* Accelerators(HACCEL table) const;
  bool DestroyAccelerators(HACCEL table);

  HCURSOR Cursor() const { return cursor_; }
  HCURSOR SetCursor(HCURSOR cursor);
  void Beep(UINT type) { beeps_.push_back(type); }
  const std::vector<UINT>& Beeps() const { return beeps_; }

  // Programs started through the shell calls, as argument vectors.
  const std::vector<std::vector<std::string>>& Launched() const { return launched_; }
  void RecordLaunch(std::vector<std::string> argv) { launched_.push_back(std::move(argv)); }

  MenuTable& Menus() { return menus_; }
  SoftKeyBars& Bars() { return bars_; }
  PopupMenu& Popup() { return popup_; }
  DeviceChrome& Chrome() { return chrome_; }
  // The fonts of the device's own drawing: captions, menus, message boxes.
  HFONT UiFont(bool bold);

 private:
  bool OnKey(UINT vk);

  DeviceCore& core_;
  int keyFilter_ = 0;
  std::vector<std::pair<HINSTANCE, const ResourceProvider*>> modules_;
  std::map<std::uintptr_t, std::span<const AcceleratorEntry>> accelerators_;
  std::uintptr_t nextAccelerator_ = 0x30000;
  HCURSOR cursor_ = nullptr;
  std::vector<UINT> beeps_;
  std::vector<std::vector<std::string>> launched_;
  MenuTable menus_;
  SoftKeyBars bars_;
  PopupMenu popup_;
  DeviceChrome chrome_;
  HFONT fonts_[2] = {nullptr, nullptr};
};
