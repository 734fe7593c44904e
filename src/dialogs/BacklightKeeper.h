// The "Backlight On" option: keeps the display lit by overriding the device's backlight timeout
// and screen-saver mode in the registry, and puts the values read back when switched off.
#pragma once

#include "platform/types.h"

// The battery timeout written while the keeper is on; the device keeps its display lit at it.
inline constexpr DWORD KeepOnTimeout = 7199999;
// Recorded for restoring when the timeout read is already KeepOnTimeout: an earlier switch-on
// was never undone.
inline constexpr DWORD RestoreFallbackTimeout = 10000;

inline constexpr const WCHAR* kBacklightKey = u"ControlPanel\\Backlight";
inline constexpr const WCHAR* kScreenSaverKey = u"ControlPanel\\ScreenSaver";

// On: records "BatteryTimeout" and "Mode" and writes KeepOnTimeout and 1. Off: writes back the
// values that the last switch-on read (0 included); a value it could not read stays as it is.
// What a switch-on read is also kept in the viewer's settings until the switch-off.
void SetBacklightKeeper(BOOL on);

// At start: a record left by a viewer that ended with the keeper on (killed) puts the values it
// read back, where the device still holds the keeper's own; the record is removed either way.
void RecoverBacklightKeeper();
