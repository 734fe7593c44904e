// PNG files to and from 32-bit surfaces, through libpng.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/Surface.h"

// The picture of a PNG file with its alpha channel dropped; nullopt when it cannot be read.
std::optional<Surface> ReadPng(const std::filesystem::path& path);
// Writes an opaque RGB picture; false when the file cannot be written, with libpng's reason (the
// system's, for a file that cannot be created) in `reason` when given.
bool WritePng(const std::filesystem::path& path, const Surface& surface, std::string* reason = nullptr);
