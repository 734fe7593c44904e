// Blocks of whole pages taken straight from the system, for arrays that may grow to many
// megabytes. Growing one remaps its pages instead of copying them, so the old and the new block
// never take memory at once, whichever allocator the process uses. Under AddressSanitizer they come
// from malloc at their exact size instead, so that their bounds are checked.
#pragma once

#include <cstddef>

// Resizes `block` (null for none) of `oldBytes` to `newBytes` (> 0), keeping its contents up to the
// smaller size; the block may move. Null when the memory cannot be had: `block` is then unchanged.
void* ResizePageBlock(void* block, std::size_t oldBytes, std::size_t newBytes);

// Returns `block` (null for none) of `bytes` to the system.
void FreePageBlock(void* block, std::size_t bytes);
