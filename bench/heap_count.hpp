#pragma once
// Counts every allocation of the program that includes it: the heap live now
// and the most live since a mark. Include it in the one source of a program
// that measures memory (it replaces the global allocation functions), so
// that the speed benchmarks stay uncounted.

#include <cstddef>
#include <cstdlib>
#include <new>

namespace heap_count {

inline std::size_t live = 0;
inline std::size_t peak = 0;

// The most heap live while `f` runs, beyond what was live before it.
template <class F>
std::size_t peak_of(F&& f) {
  const std::size_t before = live;
  peak = live;
  f();
  return peak - before;
}

}  // namespace heap_count

void* operator new(std::size_t n) {
  // A size header in front of each block lets the delete side count it.
  auto* p = static_cast<std::size_t*>(std::malloc(n + 16));
  if (!p) throw std::bad_alloc();
  *p = n;
  heap_count::live += n;
  if (heap_count::live > heap_count::peak) heap_count::peak = heap_count::live;
  return reinterpret_cast<char*>(p) + 16;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  auto* base = reinterpret_cast<std::size_t*>(static_cast<char*>(p) - 16);
  heap_count::live -= *base;
  std::free(base);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
