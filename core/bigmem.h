// Memory for whole files and for the large arrays built from them.
//
// A data file of several megabytes is read into, and indexed by, memory the process has never
// touched. With ordinary 4 KB pages each page costs a fault, a zeroing and its bookkeeping when
// it is first written and again when it is given back, which for a table or vector file adds
// up to about as much as parsing it. Large blocks therefore come straight from the system,
// aligned to 2 MB and marked for transparent huge pages: where the kernel offers them, a 2 MB
// page is one fault instead of 512. Small blocks come from the ordinary heap.
#pragma once

#include <cstddef>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace adv {

// A block of `bytes` bytes (aligned for any type); std::bad_alloc when there is no memory.
void* BigAlloc(size_t bytes);
// Frees a block from BigAlloc; `bytes` must be the size it was allocated with.
void BigFree(void* block, size_t bytes) noexcept;

// The allocator for standard containers that can grow large (loaded tables, vectors).
template <class T>
struct BigAllocator {
  using value_type = T;
  BigAllocator() = default;
  template <class U>
  BigAllocator(const BigAllocator<U>&) noexcept {}  // NOLINT: rebinding is implicit by design
  T* allocate(size_t n) {
    if (n > std::numeric_limits<size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(BigAlloc(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) noexcept { BigFree(p, n * sizeof(T)); }
  friend bool operator==(const BigAllocator&, const BigAllocator&) { return true; }
};

template <class T>
using BigVector = std::vector<T, BigAllocator<T>>;

// An owned byte block from BigAlloc.
class BigBlock {
 public:
  BigBlock() = default;
  explicit BigBlock(size_t size) : Data(static_cast<char*>(BigAlloc(size))), Size(size) {}
  BigBlock(BigBlock&& other) noexcept
      : Data(std::exchange(other.Data, nullptr)), Size(std::exchange(other.Size, 0)) {}
  BigBlock& operator=(BigBlock&& other) noexcept {
    if (this != &other) {
      reset();
      Data = std::exchange(other.Data, nullptr);
      Size = std::exchange(other.Size, 0);
    }
    return *this;
  }
  BigBlock(const BigBlock&) = delete;
  BigBlock& operator=(const BigBlock&) = delete;
  ~BigBlock() { reset(); }

  char* get() const { return Data; }
  size_t size() const { return Size; }
  explicit operator bool() const { return Data != nullptr; }
  char& operator[](size_t i) const { return Data[i]; }
  void reset() {
    if (Data) BigFree(Data, Size);
    Data = nullptr;
    Size = 0;
  }

 private:
  char* Data = nullptr;
  size_t Size = 0;
};

}  // namespace adv
