#include "platform/sdl/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/DeviceCore.h"
#include "platform/DeviceInspection.h"
#include "platform/PngFiles.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "platform/sdl/DesktopKeys.h"

struct SdlWindowState {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  Uint32 wakeEvent = 0;
  int scale = 1;
  Uint32 lastBacklightCheck = 0;
  bool screenSaverInhibited = false;
  std::uint64_t presentedFrames = 0;

  ~SdlWindowState() {
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

namespace {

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

// "DISPLAY=:1, WAYLAND_DISPLAY=wayland-0": the displays the environment names, for messages.
std::string DisplayNames() {
  std::string names;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    if (!HasVariable(name)) continue;
    if (!names.empty()) names += ", ";
    names += std::string(name) + "=" + std::getenv(name);
  }
  return names.empty() ? "no DISPLAY or WAYLAND_DISPLAY" : names;
}

// Why the video driver SDL started shows no window the user can see; empty when it does. When
// the display is stale or dead SDL falls back to other drivers, which show nothing or draw on a
// console nobody looks at: only a driver the user names in SDL_VIDEODRIVER is taken besides the
// desktop's own, and never one that draws nowhere.
std::string InvisibleDriverReason() {
  const std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
  if (driver == "x11" || driver == "wayland") return {};
  const char* named = std::getenv("SDL_VIDEODRIVER");
  if (named != nullptr && SDL_strcasecmp(named, driver.c_str()) == 0) {
    if (driver == "dummy" || driver == "offscreen") return "the video driver \"" + driver + "\" shows no window";
    return {};
  }
  return "the display cannot be opened (" + DisplayNames() + "), and SDL fell back to its \"" + driver +
         "\" video driver";
}

void DeliverDesktopKey(DeviceCore& core, const SDL_Keysym& pressed) {
  const std::optional<DeviceKey> key = DeviceKeyOf(pressed);
  core.SetModifiers(key ? key->ctrl : (pressed.mod & KMOD_CTRL) != 0,
                    key ? key->shift : (pressed.mod & KMOD_SHIFT) != 0);
  if (key) core.DeliverKey(key->key);
}

void DeliverTypedText(DeviceCore& core, const char* typed) {
  for (char16_t c : Utf8ToWide(typed)) {
    if (const UINT key = PhoneKeyFromText(c); key != 0) {
      core.DeliverKey(key);
    } else if (c >= u' ') {
      core.DeliverChar(c);
    }
  }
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
    error = "the display cannot be opened (" + DisplayNames() + "): " + SDL_GetError();
    return nullptr;
  }
  if (error = InvisibleDriverReason(); !error.empty()) {
    SDL_Quit();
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
      case SDL_KEYDOWN:
        DeliverDesktopKey(core, event.key.keysym);
        break;
      case SDL_KEYUP:
        core.SetModifiers((event.key.keysym.mod & KMOD_CTRL) != 0, (event.key.keysym.mod & KMOD_SHIFT) != 0);
        break;
      case SDL_TEXTINPUT:
        if (TypesText(SDL_GetModState())) DeliverTypedText(core, event.text.text);
        break;
      case SDL_DROPFILE:
        core.DeliverDroppedFile(Utf8ToWide(event.drop.file));
        SDL_free(event.drop.file);
        break;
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
  ++state_->presentedFrames;
}

std::uint64_t SdlBackend::PresentedFrames() const { return state_->presentedFrames; }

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
