/*
 * Turns desktop key presses into the phone's keys. DeviceKeyOf tries the sign keys first, dropping
 * Shift, then the named keys, then Control with a letter. Everything else is left to text input,
 * where PhoneKeyFromText picks out '*' and '#', and TypesText drops text typed with Control held.
 */
#include "platform/sdl/DesktopKeys.h"

#include "platform/DesktopInput.h"
#include "platform/messages.h"

namespace {

// The phone's keys and the desktop's own keys the device knows; 0 for any other key.
UINT KeyOf(SDL_Keycode key) {
  // Digits map to their characters, e.g. SDLK_7 gives '7'. Keypad 1 to 9 do the same, e.g.
  // SDLK_KP_3 gives '1' + 2 = '3'. Keypad 0 lies outside that range and is handled in the switch.
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<UINT>('0' + (key - SDLK_0));
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<UINT>('1' + (key - SDLK_KP_1));
  switch (key) {
    case SDLK_KP_0:
      return '0';
    case SDLK_LEFT:
    case SDLK_PAGEUP:
      return VK_LEFT;
    case SDLK_RIGHT:
    case SDLK_PAGEDOWN:
      return VK_RIGHT;
    case SDLK_UP:
      return VK_UP;
    case SDLK_DOWN:
      return VK_DOWN;
    case SDLK_ASTERISK:
    case SDLK_KP_MULTIPLY:
      return VK_TSTAR;
    case SDLK_HASH:
      return VK_TPOUND;
    case SDLK_F1:
      return VK_TSOFT1;
    case SDLK_F2:
      return VK_TSOFT2;
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
      return VK_TBACK;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return VK_RETURN;
    case SDLK_SPACE:
      return VK_SPACE;
    case SDLK_HOME:
      return VK_HOME;
    case SDLK_END:
      return VK_END;
    case SDLK_F3:
      return VK_F3;
    default:
      return 0;
  }
}

// '+' is Shift and '=' on most layouts, so '=' counts as Plus and Shift is not asked for.
UINT SignKeyOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS:
      return VK_OEM_PLUS;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
      return VK_OEM_MINUS;
    default:
      return 0;
  }
}

}  // namespace

std::optional<DeviceKey> DeviceKeyOf(const SDL_Keysym& key) {
  const bool ctrl = (key.mod & KMOD_CTRL) != 0;
  const bool shift = (key.mod & KMOD_SHIFT) != 0;
  // Sign keys come first and always report Shift as not held, so Shift+'=' typing '+' is plain
  // Plus.
  if (const UINT sign = SignKeyOf(key.sym); sign != 0) return DeviceKey{sign, ctrl, false};
  if (const UINT known = KeyOf(key.sym); known != 0) return DeviceKey{known, ctrl, shift};
  // A letter reaches the device only with Control, as its capital, e.g. Ctrl+c gives 'A' + 2 = 'C'
  // with ctrl set. Without Control it stays text.
  if (ctrl && key.sym >= SDLK_a && key.sym <= SDLK_z) {
    return DeviceKey{static_cast<UINT>('A' + (key.sym - SDLK_a)), true, shift};
  }
  return std::nullopt;
}

UINT PhoneKeyFromText(char16_t c) {
  switch (c) {
    case u'*':
      return VK_TSTAR;
    case u'#':
      return VK_TPOUND;
    default:
      return 0;
  }
}

// With Control held, the typed character is dropped because the key press has already carried the
// command.
bool TypesText(Uint16 modifiers) { return (modifiers & KMOD_CTRL) == 0; }
