// The window classes of the device's own windows: the soft-key bar ("menu_worker"), the levels
// of a shown pop-up menu and the drawn message box.
#pragma once

#include "platform/types.h"

class DeviceCore;

inline constexpr char16_t kSoftKeyBarClass[] = u"menu_worker";
inline constexpr char16_t kPopupMenuClass[] = u"menu_popup";
inline constexpr char16_t kMessageBoxClass[] = u"message_box";

void RegisterShellWindowClasses(DeviceCore& core);

LRESULT SoftKeyBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT PopupMenuProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT MessageBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
