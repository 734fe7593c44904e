// PNG files to and from 32-bit surfaces, through libpng.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/Surface.h"

// The picture of a PNG file with its alpha channel dropped; nullopt when it cannot be read.
std::optional<Surface> ReadPng(const std::filesystem::path& path);
// Writes an opaque RGB picture; false when the file cannot be written.
bool WritePng(const std::filesystem::path& path, const Surface& surface);
