// The device's error codes for POSIX failures, and the per-thread last error.
#pragma once

#include <string>

#include "platform/types.h"

// The device's code for `errorNumber` (an errno value).
LONG ErrorFromErrno(int errorNumber);

// Records `error` as this thread's last error and returns FALSE, for `return Fail(...)`.
BOOL Fail(LONG error);
// Records the device's code for the current errno and returns FALSE.
BOOL FailWithErrno();
// The same for a call on `nativePath`: a missing file whose folder is missing too is
// ERROR_PATH_NOT_FOUND, as on the device.
BOOL FailWithErrno(const std::string& nativePath);
