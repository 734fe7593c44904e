// The desktop's keys as the window hands them to the device: the phone's keys, the keys the
// viewer's accelerators take with their modifiers, and the keys that only type text.
#include <gtest/gtest.h>

#include <optional>

#include "platform/DesktopInput.h"
#include "platform/messages.h"
#include "platform/sdl/DesktopKeys.h"

namespace {

SDL_Keysym Pressed(SDL_Keycode key, Uint16 modifiers = KMOD_NONE) {
  SDL_Keysym keysym{};
  keysym.sym = key;
  keysym.mod = modifiers;
  return keysym;
}

TEST(DesktopKeys, EachDesktopKeyIsTheDevicesKeyWithItsModifiers) {
  struct Case {
    SDL_Keycode key;
    Uint16 modifiers;
    std::optional<DeviceKey> expected;
  };
  const Case cases[] = {
      {SDLK_PAGEDOWN, KMOD_NONE, DeviceKey{VK_RIGHT}},
      {SDLK_PAGEUP, KMOD_NONE, DeviceKey{VK_LEFT}},
      {SDLK_F1, KMOD_NONE, DeviceKey{VK_TSOFT1}},
      {SDLK_ESCAPE, KMOD_NONE, DeviceKey{VK_TBACK}},
      {SDLK_KP_5, KMOD_NONE, DeviceKey{'5'}},
      {SDLK_SPACE, KMOD_NONE, DeviceKey{VK_SPACE}},
      {SDLK_SPACE, KMOD_LSHIFT, DeviceKey{VK_SPACE, false, true}},
      {SDLK_HOME, KMOD_NONE, DeviceKey{VK_HOME}},
      {SDLK_END, KMOD_NONE, DeviceKey{VK_END}},
      {SDLK_F3, KMOD_NONE, DeviceKey{VK_F3}},
      {SDLK_f, KMOD_LCTRL, DeviceKey{'F', true}},
      {SDLK_o, KMOD_RCTRL, DeviceKey{'O', true}},
      {SDLK_q, KMOD_LCTRL, DeviceKey{'Q', true}},
      // Plus is Shift and '=' on most layouts: Shift is part of the character.
      {SDLK_EQUALS, KMOD_LCTRL | KMOD_LSHIFT, DeviceKey{VK_OEM_PLUS, true}},
      {SDLK_PLUS, KMOD_LCTRL, DeviceKey{VK_OEM_PLUS, true}},
      {SDLK_KP_PLUS, KMOD_LCTRL, DeviceKey{VK_OEM_PLUS, true}},
      {SDLK_MINUS, KMOD_LCTRL, DeviceKey{VK_OEM_MINUS, true}},
      {SDLK_KP_MINUS, KMOD_RCTRL, DeviceKey{VK_OEM_MINUS, true}},
      // A letter without Control only types text.
      {SDLK_f, KMOD_NONE, std::nullopt},
      {SDLK_F5, KMOD_NONE, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.key));
    EXPECT_EQ(DeviceKeyOf(Pressed(c.key, c.modifiers)), c.expected);
  }
}

TEST(DesktopKeys, TextTypedWithControlIsACommandNotText) {
  EXPECT_TRUE(TypesText(KMOD_NONE));
  EXPECT_TRUE(TypesText(KMOD_LSHIFT));
  EXPECT_FALSE(TypesText(KMOD_LCTRL));
  EXPECT_EQ(PhoneKeyFromText(u'*'), VK_TSTAR);
  EXPECT_EQ(PhoneKeyFromText(u'#'), VK_TPOUND);
  EXPECT_EQ(PhoneKeyFromText(u'+'), 0u);
}

}  // namespace
