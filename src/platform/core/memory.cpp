#include "platform/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define FOLIAN_CHECKED_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FOLIAN_CHECKED_BLOCKS 1
#endif
#endif

#ifdef FOLIAN_CHECKED_BLOCKS

// Under AddressSanitizer the blocks come from malloc at their exact size, so that a read or write
// past the end of an array is caught rather than landing in the rest of its last page.
void* ResizePageBlock(void* block, std::size_t, std::size_t newBytes) { return std::realloc(block, newBytes); }

void FreePageBlock(void* block, std::size_t) { std::free(block); }

#else

namespace {

std::size_t WholePages(std::size_t bytes) {
  static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

}  // namespace

void* ResizePageBlock(void* block, std::size_t oldBytes, std::size_t newBytes) {
  const std::size_t newSize = WholePages(newBytes);
  if (block == nullptr) {
    void* fresh = mmap(nullptr, newSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return fresh == MAP_FAILED ? nullptr : fresh;
  }
  const std::size_t oldSize = WholePages(oldBytes);
  if (newSize == oldSize) return block;
  void* moved = mremap(block, oldSize, newSize, MREMAP_MAYMOVE);
  return moved == MAP_FAILED ? nullptr : moved;
}

void FreePageBlock(void* block, std::size_t bytes) {
  if (block != nullptr) munmap(block, WholePages(bytes));
}

#endif
