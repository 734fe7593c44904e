// The properties part of the Save File As dialog: a file's size, times and attributes in the
// controls that only properties mode shows, and the attributes the user may change.
#pragma once

#include "platform/types.h"

// Shows every control of `dialog` filled from the file at `path`, with "Removable" checked by
// `removable`; false, with the property controls left hidden, when the file cannot be read.
bool ShowFileProperties(HWND dialog, LPCWSTR path, bool removable);

// Gives the file at `path` the Read-only, Hidden, System and Archive states of their boxes, in
// that order. A state that cannot be kept is reported to the user and its box set back to the
// file's; false then.
bool ApplyFileAttributes(HWND dialog, LPCWSTR path);
