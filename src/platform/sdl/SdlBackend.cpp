#include "platform/sdl/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/DeviceCore.h"
#include "platform/DeviceInspection.h"
#include "platform/PngFiles.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "platform/registry.h"

struct SdlWindowState {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  Uint32 wakeEvent = 0;
  int scale = 1;
  Uint32 lastBacklightCheck = 0;
  bool screenSaverInhibited = false;

  ~SdlWindowState() {
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

namespace {

// The keys of the phone for the desktop's keys; 0 for a key the phone does not have.
UINT PhoneKey(SDL_Keycode key) {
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
    default:
      return 0;
  }
}

// '*' and '#' arrive as shifted keys on most layouts; the text they type names them.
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

// The code of the wake event that asks the user-interface thread to raise the window.
constexpr Sint32 kRaiseCode = 1;

// The backlight timeout that means "keep the display lit".
constexpr DWORD kKeepOnTimeout = 7199999;

std::u16string Utf8ToWide(const char* text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::u16string wide(static_cast<std::size_t>(std::max(length, 1)), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
  wide.resize(static_cast<std::size_t>(std::max(length - 1, 0)));
  return wide;
}

bool HasVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

}  // namespace

std::unique_ptr<SdlBackend> SdlBackend::Open(const DeviceProfile& profile, int scale, std::string& error) {
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // A phone's screen is small enough to draw and scale on the processor into the window system's
  // own framebuffer: that starts in a millisecond, where an OpenGL context (SDL's default, also
  // behind its software renderer) takes 50 to 100. SDL_RENDER_DRIVER and
  // SDL_FRAMEBUFFER_ACCELERATION in the environment still choose.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Without a desktop SDL would fall back to drivers that show nothing; a driver the user names
  // in SDL_VIDEODRIVER is taken all the same.
  if (!HasVariable("SDL_VIDEODRIVER") && !HasVariable("DISPLAY") && !HasVariable("WAYLAND_DISPLAY")) {
    error = "no display: neither DISPLAY nor WAYLAND_DISPLAY names one";
    return nullptr;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  auto state = std::make_unique<SdlWindowState>();
  state->scale = std::max(scale, 1);
  state->window = SDL_CreateWindow("Folian Mobile", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   profile.screenWidth * state->scale, profile.screenHeight * state->scale, 0);
  if (state->window != nullptr) state->renderer = SDL_CreateRenderer(state->window, -1, 0);
  if (state->renderer != nullptr) {
    state->texture = SDL_CreateTexture(state->renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                       profile.screenWidth, profile.screenHeight);
  }
  state->wakeEvent = SDL_RegisterEvents(1);
  if (state->texture == nullptr || state->wakeEvent == static_cast<Uint32>(-1)) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_EnableScreenSaver();
  SDL_StartTextInput();
  return std::unique_ptr<SdlBackend>(new SdlBackend(std::move(state)));
}

SdlBackend::SdlBackend(std::unique_ptr<SdlWindowState> state) : state_(std::move(state)) {}

SdlBackend::~SdlBackend() = default;

bool SdlBackend::SetIcon(const std::filesystem::path& png) {
  std::optional<Surface> picture = ReadPng(png);
  if (!picture) return false;
  SDL_Surface* icon = SDL_CreateRGBSurfaceFrom(picture->Pixels().data(), picture->Width(), picture->Height(), 32,
                                               picture->Width() * 4, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  if (icon == nullptr) return false;
  SDL_SetWindowIcon(state_->window, icon);
  SDL_FreeSurface(icon);
  return true;
}

void SdlBackend::Wake() {
  SDL_Event event{};
  event.type = state_->wakeEvent;
  SDL_PushEvent(&event);
}

void SdlBackend::RaiseWindow() {
  // Any thread may ask; the window is raised on the user-interface thread, in PumpInput.
  SDL_Event event{};
  event.type = state_->wakeEvent;
  event.user.code = kRaiseCode;
  SDL_PushEvent(&event);
}

void SdlBackend::PumpInput() {
  DeviceCore& core = Device::Current().Core();
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT:
        core.DeliverClose();
        break;
      case SDL_KEYDOWN: {
        core.SetModifiers((event.key.keysym.mod & KMOD_CTRL) != 0);
        if (const UINT key = PhoneKey(event.key.keysym.sym); key != 0) {
          core.DeliverKey(key);
        } else if ((event.key.keysym.mod & KMOD_CTRL) != 0 && event.key.keysym.sym >= SDLK_a &&
                   event.key.keysym.sym <= SDLK_z) {
          core.DeliverKey(static_cast<UINT>('A' + (event.key.keysym.sym - SDLK_a)));
        }
        break;
      }
      case SDL_KEYUP:
        core.SetModifiers((event.key.keysym.mod & KMOD_CTRL) != 0);
        break;
      case SDL_TEXTINPUT: {
        const std::u16string text = Utf8ToWide(event.text.text);
        for (char16_t c : text) {
          if (const UINT key = PhoneKeyFromText(c); key != 0) {
            core.DeliverKey(key);
          } else if (c >= u' ') {
            core.DeliverChar(c);
          }
        }
        break;
      }
      case SDL_MOUSEWHEEL:
        core.DeliverKey(event.wheel.y < 0 ? VK_RIGHT : VK_LEFT);
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) {
          core.DeliverClick(event.button.x / state_->scale, event.button.y / state_->scale);
        }
        break;
      default:
        if (event.type == state_->wakeEvent && event.user.code == kRaiseCode) SDL_RaiseWindow(state_->window);
        break;
    }
  }
  FollowBacklightSettings();
}

void SdlBackend::WaitForInput(std::optional<DeviceClock::Duration> realTimeout) {
  Present();
  const int timeout =
      realTimeout ? static_cast<int>(std::min<DeviceClock::Duration::rep>(realTimeout->count(), 1000)) : 1000;
  // Waits without taking the event, so input keeps its order; PumpInput takes it next.
  SDL_WaitEventTimeout(nullptr, timeout);
}

void SdlBackend::Present() {
  const Surface& screen = inspection::Screen();
  SDL_UpdateTexture(state_->texture, nullptr, screen.Pixels().data(), screen.Width() * 4);
  SDL_RenderClear(state_->renderer);
  SDL_RenderCopy(state_->renderer, state_->texture, nullptr, nullptr);
  SDL_RenderPresent(state_->renderer);
}

void SdlBackend::FollowBacklightSettings() {
  const Uint32 now = SDL_GetTicks();
  if (now - state_->lastBacklightCheck < 1000 && state_->lastBacklightCheck != 0) return;
  state_->lastBacklightCheck = now;
  DWORD timeout = 0;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, u"ControlPanel\\Backlight", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    DWORD size = sizeof(timeout);
    DWORD type = 0;
    if (RegQueryValueExW(key, u"BatteryTimeout", nullptr, &type, reinterpret_cast<BYTE*>(&timeout), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD) {
      timeout = 0;
    }
    RegCloseKey(key);
  }
  const bool keepLit = timeout >= kKeepOnTimeout;
  if (keepLit == state_->screenSaverInhibited) return;
  state_->screenSaverInhibited = keepLit;
  if (keepLit) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
}
