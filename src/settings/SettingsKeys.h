// The viewer's registry keys under HKEY_CURRENT_USER.
#pragma once

#include "platform/types.h"

inline constexpr const WCHAR* kSettingsRootKey = u"Software\\Quillane\\Folian\\2.0";
inline constexpr const WCHAR* kFontSettingsKey = u"Software\\Quillane\\Folian\\2.0\\Font";
inline constexpr const WCHAR* kOptionsSettingsKey = u"Software\\Quillane\\Folian\\2.0\\Options";
// What "Backlight On" found in the device's settings, kept while it is on, so that a start after
// the viewer was killed with it on can put the device's own values back.
inline constexpr const WCHAR* kBacklightRecordKey = u"Software\\Quillane\\Folian\\2.0\\Backlight";
// Where the desktop's window stood, how large it was and the scale chosen with --scale.
inline constexpr const WCHAR* kWindowSettingsKey = u"Software\\Quillane\\Folian\\2.0\\Window";
