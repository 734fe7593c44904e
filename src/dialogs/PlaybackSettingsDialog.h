// The Playback Settings dialog (template 118): the speed of the current mode and the pause before
// advancing.
#pragma once

#include "dialogs/PlaybackSpeeds.h"
#include "platform/dialog.h"
#include "platform/types.h"

// Runs the dialog for `playback` (the player), which takes the values entered when "Done" is
// chosen. Returns 1 for Done, 2 for Cancel or Back, -1 when the soft-key bar cannot be made.
INT_PTR ShowPlaybackSettings(HWND owner, HINSTANCE instance, PlaybackSpeeds* playback);

// The dialog procedure; ShowPlaybackSettings gives it the playback to change.
INT_PTR PlaybackSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
