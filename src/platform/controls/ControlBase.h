// What the built-in controls share: their state beside the window, notifications to the parent,
// painting with the control's font, and the colours a parent gives.
#pragma once

#include <functional>
#include <string_view>

#include "WindowRecords.h"
#include "platform/DeviceCore.h"
#include "platform/controls.h"
#include "platform/device.h"

struct ControlState : WindowExtra {
  HFONT font = nullptr;  // from WM_SETFONT; null: the stock system font
};

template <class State>
State* StateOf(HWND hwnd) {
  Window* window = Device::Current().Core().Find(hwnd);
  return window == nullptr ? nullptr : dynamic_cast<State*>(window->extra.get());
}

// Gives the window a fresh state of the control's kind (on WM_CREATE).
template <class State>
State& AttachState(HWND hwnd) {
  auto state = std::make_unique<State>();
  State& ref = *state;
  Device::Current().Core().Find(hwnd)->extra = std::move(state);
  return ref;
}

Window* WindowOf(HWND hwnd);
DWORD StyleOf(HWND hwnd);
bool HasClass(HWND hwnd, std::u16string_view className);
// Case-insensitive comparison of whole texts, or of `text`'s start with `prefix`.
bool SameTextIgnoringCase(std::u16string_view a, std::u16string_view b);
bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix);

// WM_COMMAND to the parent with the control's id and `code`.
void NotifyCommand(HWND control, WORD code);
// WM_NOTIFY to the parent; fills the header's sender, id and code. Returns the parent's answer.
LRESULT NotifyParent(HWND control, NMHDR& header, UINT code);

// WM_SETFONT and WM_GETFONT for a control with a ControlState; true when `message` was one.
bool HandleFontMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// Paints between BeginPaint and EndPaint with the control's font selected; a hidden control only
// validates.
void PaintControl(HWND hwnd, const std::function<void(HDC, const RECT&)>& draw);
// The background of a static-like control: the brush its parent answers to WM_CTLCOLORSTATIC, or
// white; the parent may also have set the context's colours.
void FillStaticBackground(HWND hwnd, HDC dc, const RECT& area);
void FillSolid(HDC dc, const RECT& area, COLORREF color);
// A one-pixel frame inside `area`.
void DrawFrame(HDC dc, const RECT& area, COLORREF color);
// Height of a text line in the control's font.
int LineHeight(HWND hwnd);
