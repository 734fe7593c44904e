// What the device draws itself, outside every window: the title strip at the top (the active
// window's title, and an hourglass while the wait cursor is up) and the soft-key bar at the
// bottom (the active window's bar: its left caption at the left, its right caption at the right).
// They are drawn when the queue runs empty and what they show has changed; until an application
// shows a title, a wait cursor or a bar, the device leaves the screen alone.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

class DeviceChrome {
 public:
  void Refresh();
  // Draws again at the next refresh, whatever changed: something was drawn over a strip.
  void Invalidate() { dirty_ = true; }
  // The title the strip shows now.
  std::u16string Title() const;

 private:
  struct Shown {
    std::u16string title;
    bool wait = false;
    std::vector<std::u16string> captions;
    std::vector<bool> enabled;
    bool operator==(const Shown&) const = default;
  };
  Shown Current() const;
  void DrawTitle(const Shown& shown);
  void DrawBar(const Shown& shown);

  bool started_ = false;
  bool dirty_ = false;
  Shown drawn_;
};
