/*
 * Holds the device's shell-side state and connects it to the core. Construction registers the
 * shell window classes, installs a key filter that gives keys to the open pop-up menu or else to
 * the soft-key bars, an idle hook that refreshes the drawn strips, and the drawn message box.
 * Destruction removes them again. Resource providers are kept per module, and accelerator tables
 * under handles taken from a counter. The two interface fonts are made on first use.
 */
#include "ShellState.h"

#include <algorithm>

#include "ShellWindows.h"
#include "platform/DeviceCore.h"
#include "platform/DrawnMessageBox.h"
#include "platform/device.h"
#include "platform/font.h"

ShellState::ShellState(DeviceCore& core) : core_(core) {
  RegisterShellWindowClasses(core);
  keyFilter_ = core.AddKeyFilter([this](UINT vk) { return OnKey(vk); });
  core.SetIdleHook([this] { chrome_.Refresh(); });
  core.SetMessageBoxRunner(&RunDrawnMessageBox);
}

ShellState::~ShellState() {
  // Unhooks everything the constructor installed, so the core no longer calls into this object
  // once it is gone; fonts made by UiFont are deleted here.
  core_.SetMessageBoxRunner(nullptr);
  core_.SetIdleHook(nullptr);
  core_.RemoveKeyFilter(keyFilter_);
  for (HFONT font : fonts_) {
    if (font != nullptr) DeleteObject(font);
  }
}

void ShellState::RegisterResources(HINSTANCE module, const ResourceProvider* provider) {
  // A module registered again replaces its old provider, and a null provider only unregisters it.
  std::erase_if(modules_, [module](const auto& entry) { return entry.first == module; });
  if (provider != nullptr) modules_.emplace_back(module, provider);
}

const ResourceProvider* ShellState::Resources(HINSTANCE module) const {
  // A null module stands for the first registered provider.
  if (module == nullptr) return modules_.empty() ? nullptr : modules_.front().second;
  auto it =
      std::find_if(modules_.begin(), modules_.end(), [module](const auto& entry) { return entry.first == module; });
  return it == modules_.end() ? nullptr : it->second;
}

HACCEL ShellState::AddAccelerators(std::span<const AcceleratorEntry> entries) {
  // The counter only grows, so a destroyed table's handle is never handed out again.
  const std::uintptr_t key = nextAccelerator_++;
  accelerators_.emplace(key, entries);
  return reinterpret_cast<HACCEL>(key);
}

const std::span<const AcceleratorEntry>* ShellState::Accelerators(HACCEL table) const {
  auto it = accelerators_.find(reinterpret_cast<std::uintptr_t>(table));
  return it == accelerators_.end() ? nullptr : &it->second;
}

bool ShellState::DestroyAccelerators(HACCEL table) {
  return accelerators_.erase(reinterpret_cast<std::uintptr_t>(table)) != 0;
}

HCURSOR ShellState::SetCursor(HCURSOR cursor) {
  HCURSOR previous = cursor_;
  cursor_ = cursor;
  return previous;
}

HFONT ShellState::UiFont(bool bold) {
  HFONT& font = fonts_[bold ? 1 : 0];
  if (font == nullptr) {
    LOGFONTW request{};
    // 12 pixels at 96 pixels per inch, scaled: at 192 the request is -24, a character height of 24
    // pixels.
    request.lfHeight = -(12 * Device::Current().Profile().pixelsPerInch / 96);
    request.lfWeight = bold ? 700 : 400;
    font = CreateFontIndirectW(&request);
  }
  return font;
}

bool ShellState::OnKey(UINT vk) {
  // An open menu takes every key, as on the phone.
  if (popup_.IsOpen()) {
    popup_.OnKey(vk);
    return true;
  }
  return bars_.OnKey(vk);
}
