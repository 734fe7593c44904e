#include "platform/headless/InputScript.h"

#include "platform/DeviceCore.h"

void InputScript::Add(std::vector<InputStep> steps) {
  for (InputStep& step : steps) steps_.push_back(std::move(step));
}

bool InputScript::RunNext(VirtualClock& clock) {
  if (steps_.empty()) return false;
  InputStep& step = steps_.front();
  if (step.until && !step.until()) return false;
  step.until = nullptr;
  DeviceCore& core = Device::Current().Core();
  if (step.advance.count() > 0) {
    // Stop at each timer that falls due on the way, so it fires as often as in real time.
    const DeviceClock::Duration target = clock.Now() + step.advance;
    const auto due = core.NextTimerDue();
    const DeviceClock::Duration stop = due && *due <= target ? std::max(*due, clock.Now()) : target;
    step.advance = target - stop;
    clock.Set(stop);
    if (step.advance.count() > 0 || step.key != 0 || !step.text.empty()) return true;
  }
  // Each step is one turn: what it sets off is dispatched before the next step runs.
  const UINT key = step.key;
  const std::u16string text = std::move(step.text);
  const std::function<void()> action = std::move(step.action);
  steps_.pop_front();
  if (key != 0) core.DeliverKey(key);
  for (WCHAR c : text) core.DeliverChar(c);
  if (action) action();
  return true;
}
