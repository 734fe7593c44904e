// The desktop window's settings, kept under the viewer's key: where the window stood and how large
// it was when the viewer ended, and the scale the reader chose with --scale.
#pragma once

#include <optional>

struct WindowPlacement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const WindowPlacement&) const = default;
};

// None when nothing (or nothing usable: a size that is not positive) is stored.
std::optional<WindowPlacement> LoadWindowPlacement();
void SaveWindowPlacement(const WindowPlacement& placement);
// The scale the reader chose, 1 to 8; none when none was chosen (the display's is taken).
std::optional<int> LoadWindowScale();
// Stores `scale`, or forgets the choice with none.
void SaveWindowScale(std::optional<int> scale);
