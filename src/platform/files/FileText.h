// Names between the device's UTF-16 and the native UTF-8, strictly: a name that is not well-formed
// in one form has no image in the other (native names are UTF-8 whatever the ANSI code page).
#pragma once

#include <optional>
#include <string>
#include <string_view>

std::optional<std::string> NativeFromWide(std::u16string_view wide);
std::optional<std::u16string> WideFromNative(std::string_view native);

// Simple case folding, code point by code point, for names the device compares without regard to
// case. Unpaired surrogates are kept as they are.
std::u16string FoldCase(std::u16string_view text);

// The native form of a path given to a file call; on failure records the error the device gives
// (ERROR_PATH_NOT_FOUND for a null or empty path, ERROR_INVALID_NAME for ill-formed UTF-16).
std::optional<std::string> NativePath(const char16_t* path);
