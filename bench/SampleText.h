// English-like prose for the pagination benchmarks: paragraphs of sentences, one paragraph a line,
// printable ASCII, the same bytes for the same seed and size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

// Writes exactly `bytes` bytes of prose to `path`; false when the file cannot be written.
bool WriteSampleText(const std::filesystem::path& path, std::size_t bytes, std::uint32_t seed = 1);
