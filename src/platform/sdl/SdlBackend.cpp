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
#include "platform/sdl/DisplayScale.h"
#include "platform/sdl/DesktopKeys.h"

struct SdlWindowState {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  Uint32 wakeEvent = 0;
  int scale = 1;
  Uint32 lastBacklightCheck = 0;
  bool screenSaverInhibited = false;
  // The screen follows the window's size; else the window keeps the profile's size.
  bool freeSize = false;
  // Where the device's screen is drawn in the window (Present), and the window out of full screen.
  SDL_Rect shown{};
  SdlPlacement windowed;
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

// Whether a window's top-left corner lies on one of the displays: a display unplugged since keeps
// no window out of sight.
bool OnSomeDisplay(const SdlPlacement& placement) {
  const SDL_Point corner{placement.x, placement.y};
  for (int k = 0; k < SDL_GetNumVideoDisplays(); ++k) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(k, &bounds) == 0 && SDL_PointInRect(&corner, &bounds)) return true;
  }
  return false;
}

bool IsFullScreen(const SdlWindowState& state) {
  return (SDL_GetWindowFlags(state.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void ToggleFullScreen(SdlWindowState& state) {
  SDL_SetWindowFullscreen(state.window, IsFullScreen(state) ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// The screen follows a free-size window; the place and size out of full screen are kept for the
// next start.
void FollowWindowEvent(SdlWindowState& state, const SDL_WindowEvent& event) {
  if (event.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
    if (state.freeSize) Device::Current().ResizeScreen(event.data1 / state.scale, event.data2 / state.scale);
    if (!IsFullScreen(state)) {
      state.windowed.width = event.data1;
      state.windowed.height = event.data2;
    }
  } else if (event.event == SDL_WINDOWEVENT_MOVED && !IsFullScreen(state)) {
    state.windowed.x = event.data1;
    state.windowed.y = event.data2;
  }
}

// The texture the screen is copied into, made anew when the screen has changed its size.
bool FitTexture(SdlWindowState& state, int width, int height) {
  int textureWidth = 0;
  int textureHeight = 0;
  if (state.texture != nullptr &&
      SDL_QueryTexture(state.texture, nullptr, nullptr, &textureWidth, &textureHeight) == 0 && textureWidth == width &&
      textureHeight == height) {
    return true;
  }
  if (state.texture != nullptr) SDL_DestroyTexture(state.texture);
  state.texture = SDL_CreateTexture(state.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
  return state.texture != nullptr;
}

// Where the screen shows in the window: at the window's scale, or in full screen at the largest
// whole scale that fits, in the middle.
SDL_Rect ShownRect(const SdlWindowState& state, int width, int height) {
  int windowWidth = 0;
  int windowHeight = 0;
  SDL_GetRendererOutputSize(state.renderer, &windowWidth, &windowHeight);
  int scale = state.scale;
  if (IsFullScreen(state) && !state.freeSize) {
    scale = std::max(1, std::min(windowWidth / std::max(width, 1), windowHeight / std::max(height, 1)));
  }
  const int shownWidth = width * scale;
  const int shownHeight = height * scale;
  return SDL_Rect{std::max(0, (windowWidth - shownWidth) / 2), std::max(0, (windowHeight - shownHeight) / 2),
                  shownWidth, shownHeight};
}

// A point of the window on the device's screen.
SDL_Point DevicePoint(const SdlWindowState& state, int x, int y) {
  const Surface& screen = inspection::Screen();
  if (state.shown.w <= 0 || state.shown.h <= 0) return SDL_Point{x / state.scale, y / state.scale};
  return SDL_Point{(x - state.shown.x) * screen.Width() / state.shown.w,
                   (y - state.shown.y) * screen.Height() / state.shown.h};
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
  state->freeSize = profile.freeSize;
  state->scale = scale > 0 ? scale : DisplayScale() * (profile.freeSize ? 1 : 2);
  const Uint32 flags = SDL_WINDOW_HIDDEN | (profile.freeSize ? SDL_WINDOW_RESIZABLE : 0);
  state->window = SDL_CreateWindow("Folian Mobile", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   profile.screenWidth * state->scale, profile.screenHeight * state->scale, flags);
  if (state->window != nullptr) {
    SDL_SetWindowMinimumSize(state->window, Device::kMinScreen * state->scale, Device::kMinScreen * state->scale);
    state->renderer = SDL_CreateRenderer(state->window, -1, 0);
  }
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
      case SDL_WINDOWEVENT:
        FollowWindowEvent(*state_, event.window);
        break;
      case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_F11) {
          ToggleFullScreen(*state_);
          break;
        }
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
          const SDL_Point point = DevicePoint(*state_, event.button.x, event.button.y);
          core.DeliverClick(point.x, point.y);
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
  if (!FitTexture(*state_, screen.Width(), screen.Height())) return;
  state_->shown = ShownRect(*state_, screen.Width(), screen.Height());
  SDL_UpdateTexture(state_->texture, nullptr, screen.Pixels().data(), screen.Width() * 4);
  SDL_SetRenderDrawColor(state_->renderer, 0, 0, 0, 255);
  SDL_RenderClear(state_->renderer);
  SDL_RenderCopy(state_->renderer, state_->texture, nullptr, &state_->shown);
  SDL_RenderPresent(state_->renderer);
  ++state_->presentedFrames;
}

void SdlBackend::Show(std::optional<int> scale, const std::optional<SdlPlacement>& placement) {
  SDL_Window* window = state_->window;
  if (scale && *scale != state_->scale) {
    const DeviceProfile& profile = Device::Current().Profile();
    state_->scale = *scale;
    SDL_SetWindowMinimumSize(window, Device::kMinScreen * *scale, Device::kMinScreen * *scale);
    SDL_SetWindowSize(window, profile.screenWidth * *scale, profile.screenHeight * *scale);
  }
  if (placement && state_->freeSize) SDL_SetWindowSize(window, placement->width, placement->height);
  if (placement && OnSomeDisplay(*placement)) SDL_SetWindowPosition(window, placement->x, placement->y);
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window, &width, &height);
  if (state_->freeSize) Device::Current().ResizeScreen(width / state_->scale, height / state_->scale);
  SDL_GetWindowPosition(window, &state_->windowed.x, &state_->windowed.y);
  state_->windowed.width = width;
  state_->windowed.height = height;
  SDL_ShowWindow(window);
}

SdlPlacement SdlBackend::Placement() const { return state_->windowed; }

void SdlBackend::SetDesktopTitle(std::u16string_view title) {
  const std::u16string wide(title);
  std::string text(wide.size() * 3 + 1, '\0');
  const int count = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(),
                                        static_cast<int>(text.size()), nullptr, nullptr);
  text.resize(static_cast<std::size_t>(std::max(count, 0)));
  SDL_SetWindowTitle(state_->window, text.c_str());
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
