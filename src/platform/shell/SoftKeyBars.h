// The soft-key bars: each is a window of class "menu_worker" along the bottom of the screen,
// owned by the window it serves, with a left and a right key. A key sends WM_COMMAND with its
// command to the owner, or opens its pop-up menu. The bar of the active window is the one the
// soft keys press and the device draws.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/types.h"

struct SoftKey {
  UINT command = 0;
  std::u16string caption;
  HMENU popup = nullptr;  // opened by the key instead of a command
  BYTE state = 0;         // TBSTATE_ENABLED
  BYTE style = 0;
};

struct SoftKeyBar {
  HWND window = nullptr;
  HWND owner = nullptr;
  HMENU menu = nullptr;            // the menu resource the pop-ups come from; destroyed with the bar
  std::vector<SoftKey> keys;       // key 0 is the left soft key
  std::map<UINT, WORD> overrides;  // virtual key → SHMBOF_ flags
};

class SoftKeyBars {
 public:
  // Makes the bar window for `owner`; null when the window cannot be made.
  HWND Create(HWND owner, std::vector<SoftKey> keys, HMENU menu);
  SoftKeyBar* Of(HWND window);
  SoftKeyBar* ForOwner(HWND owner);
  // The bar of the active window (or of the window that owns it), else none.
  SoftKeyBar* Current();
  // Called when a bar window is destroyed.
  void Forget(HWND window);

  // Presses key 0 (left) or 1 (right) of the current bar; false when there is no such key.
  bool Press(int key);
  // VK_TSOFT1, VK_TSOFT2, and keys whose default the current bar overrides; true when consumed.
  bool OnKey(UINT vk);

 private:
  std::vector<SoftKeyBar> bars_;  // in the order they were made
};

// The height of the soft-key bar and the title strip on this device.
int SoftKeyBarHeight();
int TitleStripHeight();
