// Dates and times written for the user. Every locale id stands for the user's locale as the
// environment names it (LC_ALL, LC_TIME, LANG); the process-wide locale is never changed.
#pragma once

#include "platform/types.h"

inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
inline constexpr DWORD LOCALE_NOUSEROVERRIDE = 0x80000000;
inline constexpr LONG ERROR_INSUFFICIENT_BUFFER = 122;

// The short date (strftime's %x) or the time (%X) of `time`, which must be a valid date or time
// of day. Pictures are not supported: `format` must be null. The result is the number of
// characters written, terminator included; with `capacity` 0 the number needed. 0 on failure:
// ERROR_INVALID_PARAMETER, or ERROR_INSUFFICIENT_BUFFER when `capacity` is too small.
int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR out, int capacity);
int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR out, int capacity);
