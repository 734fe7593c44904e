// The script of the headless viewer (--keys): key names as on the desktop keyboard, typed text
// and waits, turned into input steps for the headless device.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/InputScript.h"

// How long "wait=pagination" and "wait=search" wait in real time at most.
inline constexpr std::chrono::seconds PaginationWaitLimit{600};
// How long "wait=screen" waits in real time at most.
inline constexpr std::chrono::seconds ScreenWaitLimit{10};
// The longest wait of device time an item may ask for; a longer one is refused as unknown.
inline constexpr DeviceClock::Duration KeyScriptWaitLimit = std::chrono::hours(24);

// Items are separated by commas or white space:
//   Left Right Up Down 0-9 * # F1 F2 Esc Backspace Enter PageUp PageDown Ctrl+A .. Ctrl+Z
//   Space Shift+Space Home End F3 Ctrl+Plus Ctrl+Minus   the desktop's keys of the window
//   text=WORDS         types WORDS (no commas or spaces; "_" types a space)
//   wait=61s, wait=500ms, wait=2m   lets that much device time pass (a day at most), timer by timer
//   wait=pagination    waits (in real time, bounded) until the open document's pagination has
//                      ended and its message has been handled
//   wait=search        waits (in real time, bounded) until a running search has ended, the
//                      device's clock following real time meanwhile so the search's timer fires
//   wait=screen        waits (in real time, at most ScreenWaitLimit) until the view no longer
//                      waits for the screen on display: it is shown, or the wait was given up
//   resize=WxH         gives the screen W by H pixels, as resizing the window does, and lets
//                      the resize settle (ResizeSettleTime of device time)
// Names are matched without regard to case. None, with the reason in `error`, for an unknown item.
// `itemPlayed`, when given, runs as each item's last step is taken, after what that step does.
std::optional<std::vector<InputStep>> ParseKeyScript(std::string_view script, std::string& error,
                                                     std::function<void()> itemPlayed = {});

// The step of "wait=screen". The headless viewer takes it before the keys and before its
// screenshot, so that keys meet, and the picture shows, the screen on display rather than a view
// still waiting for pagination to map it.
InputStep WaitForScreen();
