// The pop-up menu shown on the screen: one window per open level, the first above the soft-key
// bar, each submenu over its parent. Keys reach it before any window while it is open.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/types.h"

class PopupMenu {
 public:
  bool IsOpen() const { return !levels_.empty(); }
  struct Placement {
    POINT corner;      // in screen coordinates
    bool alignRight;   // the corner is the menu's right edge, else its left edge
    bool alignBottom;  // the corner is the menu's bottom edge, else its top edge
  };
  // Shows `menu` for `owner`, kept inside the visible desktop. Choosing an entry closes the menu
  // and then calls `chosen` with the command (0 when the menu closed without a choice).
  bool Open(HMENU menu, HWND owner, Placement placement, std::function<void(UINT)> chosen);
  void Close(UINT command = 0);
  bool OnKey(UINT vk);
  // A click on entry `index` of the level shown in `window`.
  void Click(HWND window, int index);

  struct Level {
    HMENU menu;
    HWND window;
    int selected;
  };
  const std::vector<Level>& Levels() const { return levels_; }
  const Level* LevelOf(HWND window) const;

 private:
  bool OpenLevel(HMENU menu, Placement placement);
  void Move(int step);
  void Activate(std::size_t level, int index);
  void CloseLevel();
  void Redraw(const Level& level);

  std::vector<Level> levels_;
  std::function<void(UINT)> chosen_;
};
