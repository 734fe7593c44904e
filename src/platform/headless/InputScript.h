// A script of input for the headless device: keys, typed text, waits for a condition and virtual
// time, fed one step at a time whenever the queue has nothing ready, so it drives modal dialogs
// and message loops from inside as a user would.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/device.h"

struct InputStep {
  UINT key = 0;                      // a key to press, or 0
  std::u16string text;               // characters to type
  std::function<bool()> until;       // the step waits until this holds
  DeviceClock::Duration advance{0};  // virtual time to let pass, timer by timer
  std::function<void()> action;      // runs when the step is taken, after its key and text
};

class InputScript {
 public:
  void Add(std::vector<InputStep> steps);
  bool Empty() const { return steps_.empty(); }
  // The next step waits for a condition that only polling can see change.
  bool WaitingOnCondition() const { return !steps_.empty() && steps_.front().until != nullptr; }
  // Runs the next step that can run now, with the device idle; returns whether it did anything.
  bool RunNext(VirtualClock& clock);

 private:
  std::deque<InputStep> steps_;
};
