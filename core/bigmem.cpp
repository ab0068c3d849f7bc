#include "core/bigmem.h"

#include <sys/mman.h>

#include <cstdint>

namespace adv {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

// From this size on a block is mapped on its own. Below it the heap serves it better, and a
// huge page would be mostly waste.
constexpr size_t kMapFrom = kHugePage;

bool Mapped(size_t bytes) {
  return bytes >= kMapFrom;
}

// The mapping covers whole huge pages, so the block's last page is a huge one too.
size_t MappedLength(size_t bytes) {
  return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

}  // namespace

void* BigAlloc(size_t bytes) {
  if (!Mapped(bytes)) return ::operator new(bytes == 0 ? 1 : bytes);
  const size_t length = MappedLength(bytes);
  if (length < bytes || length > SIZE_MAX - kHugePage) throw std::bad_alloc();
  // Map a huge page more than needed and cut it back to an aligned window: the kernel only
  // backs aligned 2 MB ranges with huge pages.
  const size_t padded = length + kHugePage;
  void* raw = mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
  if (aligned > start) munmap(raw, aligned - start);
  const uintptr_t tail = aligned + length;
  const uintptr_t end = start + padded;
  if (end > tail) munmap(reinterpret_cast<void*>(tail), end - tail);
  void* block = reinterpret_cast<void*>(aligned);
  // Only advice: without transparent huge pages the block works with ordinary pages.
  madvise(block, length, MADV_HUGEPAGE);
  return block;
}

void BigFree(void* block, size_t bytes) noexcept {
  if (!block) return;
  if (!Mapped(bytes)) {
    ::operator delete(block);
    return;
  }
  munmap(block, MappedLength(bytes));
}

}  // namespace adv
