// The viewer's registry keys under HKEY_CURRENT_USER.
#pragma once

#include "platform/types.h"

inline constexpr const WCHAR* kSettingsRootKey = u"Software\\Quillane\\Folian\\2.0";
inline constexpr const WCHAR* kFontSettingsKey = u"Software\\Quillane\\Folian\\2.0\\Font";
// Where the desktop's window stood, how large it was and the scale chosen with --scale.
inline constexpr const WCHAR* kWindowSettingsKey = u"Software\\Quillane\\Folian\\2.0\\Window";
