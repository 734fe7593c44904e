// The window procedures of the built-in classes, registered with every device.
#pragma once

#include "platform/types.h"

LRESULT StaticControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT EditControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CheckBoxControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ListBoxControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT UpDownControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ListViewControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ChoiceListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The class of the full-screen choice that an expandable up-down opens.
inline constexpr const char16_t* ChoiceListClassName = u"ChoiceList";
