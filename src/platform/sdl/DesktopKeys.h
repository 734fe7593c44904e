// What the desktop's keyboard means on the device: the phone's keys, and the desktop keys the
// viewer's accelerators take.
//
//   arrows, 0-9           the same keys          F1, F2          left and right soft key
//   *, #                  star and pound         Esc, Backspace  Back (erases in an edit box)
//   Enter                 the action key         Page Down / Up  Right / Left
//   Space, Home, End, F3  themselves             Ctrl+letter     the letter with Control
//   +, -, =               Plus and Minus (Shift is part of the character, not a modifier)
#pragma once

#include <SDL_keyboard.h>

#include <optional>

#include "platform/types.h"

struct DeviceKey {
  UINT key = 0;
  bool ctrl = false;
  bool shift = false;
  bool operator==(const DeviceKey&) const = default;
};

// The device's key for a key pressed on the desktop; none for a key that only types text (a
// letter without Control) or that the device has no use for.
std::optional<DeviceKey> DeviceKeyOf(const SDL_Keysym& key);

// '*' and '#' arrive as shifted keys on most layouts: the text they type names them. 0 for other
// characters.
UINT PhoneKeyFromText(char16_t c);

// Whether text typed with these modifiers is text: with Control held it is a command (Ctrl+Plus
// types '+' on some layouts).
bool TypesText(Uint16 modifiers);
