/*
 * Turns a --keys script into a list of InputSteps for the headless device. Items separated by
 * commas or whitespace each become one or more steps: a key, typed text, a wait in device time, a
 * resize followed by its settling time, or a real-time wait until pagination, a search or the
 * screen has settled. Key names map through a table, while Ctrl and Shift combinations become a
 * press step that sets the modifiers on DeviceCore and a release step that clears them. Real-time
 * waits start counting when a step is first polled, not when it is parsed. An optional callback is
 * chained after the last step of every item.
 */
#include "app/KeyScript.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <optional>
#include <utility>

#include "app/FolianApp.h"
#include "platform/DesktopInput.h"
#include "platform/DeviceCore.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/messages.h"

namespace {

struct KeyName {
  std::string_view name;
  UINT key;
};

// Several names share a key: "esc" and "backspace" both give VK_TBACK, and "pageup" and "pagedown"
// give the same keys as "left" and "right".
constexpr KeyName KeyNames[] = {
    {"left", VK_LEFT},    {"right", VK_RIGHT}, {"up", VK_UP},          {"down", VK_DOWN},   {"*", VK_TSTAR},
    {"#", VK_TPOUND},     {"f1", VK_TSOFT1},   {"f2", VK_TSOFT2},      {"esc", VK_TBACK},   {"backspace", VK_TBACK},
    {"enter", VK_RETURN}, {"pageup", VK_LEFT}, {"pagedown", VK_RIGHT}, {"space", VK_SPACE}, {"home", VK_HOME},
    {"end", VK_END},      {"f3", VK_F3},
};

std::string Lower(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
  return lowered;
}

std::optional<UINT> KeyOf(const std::string& name) {
  // A single digit maps to its character code, which is also the virtual-key code for '0' to '9'.
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return static_cast<UINT>(name[0]);
  for (const KeyName& entry : KeyNames) {
    if (entry.name == name) return entry.key;
  }
  return std::nullopt;
}

// A key pressed with Control or Shift held: the accelerators. The modifier is held from the key
// until the queue has taken the key's messages, since the message loop asks for it when it
// translates them, not when they are posted.
std::vector<InputStep> HeldKey(UINT key, bool ctrl, bool shift) {
  InputStep press;
  press.action = [key, ctrl, shift] {
    DeviceCore& core = Device::Current().Core();
    core.SetModifiers(ctrl, shift);
    core.DeliverKey(key);
  };
  InputStep release;
  release.action = [] { Device::Current().Core().SetModifiers(false, false); };
  std::vector<InputStep> steps;
  steps.push_back(std::move(press));
  steps.push_back(std::move(release));
  return steps;
}

// Ctrl+letter, Ctrl+Plus, Ctrl+Minus and Shift+Space.
std::optional<std::vector<InputStep>> ModifiedKey(const std::string& name) {
  if (name == "shift+space") return HeldKey(VK_SPACE, false, true);
  if (name == "ctrl+plus") return HeldKey(VK_OEM_PLUS, true, false);
  if (name == "ctrl+minus") return HeldKey(VK_OEM_MINUS, true, false);
  // Matches exactly "ctrl+" plus one lowercase letter, which is turned into the uppercase key
  // code, so "ctrl+f" gives 'F'.
  if (name.size() != 6 || name.rfind("ctrl+", 0) != 0 || name[5] < 'a' || name[5] > 'z') return std::nullopt;
  return HeldKey(static_cast<UINT>('A' + (name[5] - 'a')), true, false);
}

// "61s", "500ms", "2m": device time.
std::optional<DeviceClock::Duration> DurationOf(std::string_view text) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A negative count, a missing number or one that does not fit a long is rejected. Whatever
  // follows the digits is the unit, so a bare number with no unit fails below.
  if (error != std::errc() || value < 0) return std::nullopt;
  const std::string_view unit(end, static_cast<std::size_t>(text.data() + text.size() - end));
  // The count is checked against the limit in its own unit, before a conversion could overflow.
  const auto within = [value](auto limit) -> std::optional<DeviceClock::Duration> {
    if (value > limit.count()) return std::nullopt;
    return decltype(limit)(value);
  };
  if (unit == "ms") return within(KeyScriptWaitLimit);
  if (unit == "s") return within(std::chrono::duration_cast<std::chrono::seconds>(KeyScriptWaitLimit));
  if (unit == "m") return within(std::chrono::duration_cast<std::chrono::minutes>(KeyScriptWaitLimit));
  return std::nullopt;
}

bool PaginationSettled() {
  if (FolianApp == nullptr || FolianApp->Document == nullptr) return true;
  const CFormat_General& document = *FolianApp->Document;
  // Settled when there is no document, or when pagination has ended and the worker is idle.
  return document.paginationStatus != kPaginationInProgress && document.workerState == kWorkerIdle;
}

// A search goes on from the main window's timer: while the step waits, the device's clock follows
// real time (never going back), so the timer fires as on the phone.
InputStep WaitForSearch() {
  InputStep step;
  using Start = std::pair<std::chrono::steady_clock::time_point, DeviceClock::Duration>;
  // The real-time and device-time starting points are captured on the first poll.
  step.until = [start = std::optional<Start>()]() mutable {
    if (FolianApp == nullptr || !FolianApp->SearchRunning()) return true;
    VirtualClock& clock = headless::Backend().Virtual();
    const auto now = std::chrono::steady_clock::now();
    if (!start) start = Start{now, clock.Now()};
    // After PaginationWaitLimit of real time the step reports done, even if the search still runs.
    if (now >= start->first + PaginationWaitLimit) return true;
    const auto followed = start->second + std::chrono::duration_cast<DeviceClock::Duration>(now - start->first);
    // std::max keeps the device clock from ever going back.
    clock.Set(std::max(clock.Now(), followed));
    return false;
  };
  return step;
}

// A wait in real time until `settled` holds, at most `limit` from when the step is first looked at.
InputStep WaitInRealTime(bool (*settled)(), std::chrono::seconds limit) {
  InputStep step;
  step.until = [settled, limit, deadline = std::optional<std::chrono::steady_clock::time_point>()]() mutable {
    const auto now = std::chrono::steady_clock::now();
    if (!deadline) deadline = now + limit;
    return settled() || now >= *deadline;
  };
  return step;
}

bool ScreenSettled() { return FolianApp == nullptr || FolianApp->Document == nullptr || !FolianApp->ScreenAwaited; }

// "resize=320x480": the screen's new size, then the device time the viewer waits for it to settle.
std::optional<std::vector<InputStep>> ResizeSteps(std::string_view size) {
  int width = 0;
  int height = 0;
  const char* end = size.data() + size.size();
  const auto [afterWidth, widthError] = std::from_chars(size.data(), end, width);
  // The width must be followed directly by 'x'. An upper-case "X" also works, because the item is
  // lowered first.
  if (widthError != std::errc() || afterWidth == end || *afterWidth != 'x') return std::nullopt;
  const auto [afterHeight, heightError] = std::from_chars(afterWidth + 1, end, height);
  if (heightError != std::errc() || afterHeight != end) return std::nullopt;
  if (width < Device::kMinScreen || width > Device::kMaxScreen || height < Device::kMinScreen ||
      height > Device::kMaxScreen) {
    return std::nullopt;
  }
  InputStep resize;
  resize.action = [width, height] { Device::Current().ResizeScreen(width, height); };
  InputStep settle;
  // Advancing the device clock by ResizeSettleTime lets the resize timer fire, so the relayout
  // happens within this item.
  settle.advance = std::chrono::milliseconds(ResizeSettleTime);
  std::vector<InputStep> steps;
  steps.push_back(std::move(resize));
  steps.push_back(std::move(settle));
  return steps;
}

std::optional<std::vector<InputStep>> StepOf(std::string_view item) {
  const std::string lowered = Lower(item);
  // Uses the original item so typed text keeps its case. Underscores become spaces, and each byte
  // is widened on its own. A bare "text=" falls through and fails as an unknown key.
  if (lowered.rfind("text=", 0) == 0 && item.size() > 5) {
    InputStep step;
    for (char c : item.substr(5)) step.text += c == '_' ? u' ' : static_cast<char16_t>(static_cast<unsigned char>(c));
    return std::vector{std::move(step)};
  }
  // The named waits are tested before the generic "wait=" duration, which would reject them.
  if (lowered == "wait=pagination") return std::vector{WaitInRealTime(&PaginationSettled, PaginationWaitLimit)};
  if (lowered == "wait=search") return std::vector{WaitForSearch()};
  if (lowered == "wait=screen") return std::vector{WaitForScreen()};
  if (lowered.rfind("resize=", 0) == 0) return ResizeSteps(std::string_view(lowered).substr(7));
  if (lowered.rfind("wait=", 0) == 0) {
    const auto duration = DurationOf(std::string_view(lowered).substr(5));
    if (!duration) return std::nullopt;
    InputStep step;
    step.advance = *duration;
    return std::vector{std::move(step)};
  }
  if (auto key = KeyOf(lowered)) {
    InputStep step;
    step.key = *key;
    return std::vector{std::move(step)};
  }
  return ModifiedKey(lowered);
}

}  // namespace

InputStep WaitForScreen() { return WaitInRealTime(&ScreenSettled, ScreenWaitLimit); }

std::optional<std::vector<InputStep>> ParseKeyScript(std::string_view script, std::string& error,
                                                     std::function<void()> itemPlayed) {
  std::vector<InputStep> steps;
  std::size_t position = 0;
  while (position < script.size()) {
    // Consecutive separators yield empty items, which are skipped.
    const std::size_t end = script.find_first_of(", \t\n", position);
    const std::string_view item = script.substr(position, end == std::string_view::npos ? end : end - position);
    position = end == std::string_view::npos ? script.size() : end + 1;
    if (item.empty()) continue;
    std::optional<std::vector<InputStep>> itemSteps = StepOf(item);
    if (!itemSteps) {
      // The first unknown item aborts the whole parse, and its text is quoted in the error.
      error = "unknown key or wait in --keys: \"" + std::string(item) + "\"";
      return std::nullopt;
    }
    if (itemPlayed) {
      InputStep& last = itemSteps->back();
      // Wraps the item's last step, so itemPlayed runs after that step's own action, or alone when
      // the step has none.
      last.action = [action = std::move(last.action), itemPlayed] {
        if (action) action();
        itemPlayed();
      };
    }
    for (InputStep& step : *itemSteps) steps.push_back(std::move(step));
  }
  return steps;
}
