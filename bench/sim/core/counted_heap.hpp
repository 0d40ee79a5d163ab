#pragma once
// Counts every allocation of the program that includes it (once, in its one
// source): the live bytes and their peak. A benchmark of peak heap is a
// program of its own so that the speed benchmarks stay uncounted.

#include <cstddef>
#include <cstdlib>
#include <new>

namespace counted_heap {

inline std::size_t live = 0;
inline std::size_t peak = 0;

// The heap in use beyond what was live before `run`: its own cost on top of
// what it was given.
template <class F>
std::size_t peak_of(F&& run) {
  const std::size_t before = live;
  peak = live;
  run();
  return peak - before;
}

}  // namespace counted_heap

void* operator new(std::size_t n) {
  // A size header in front of each block lets the delete side count it.
  auto* p = static_cast<std::size_t*>(std::malloc(n + 16));
  if (!p) throw std::bad_alloc();
  *p = n;
  counted_heap::live += n;
  if (counted_heap::live > counted_heap::peak) counted_heap::peak = counted_heap::live;
  return reinterpret_cast<char*>(p) + 16;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  auto* base = reinterpret_cast<std::size_t*>(static_cast<char*>(p) - 16);
  counted_heap::live -= *base;
  std::free(base);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
