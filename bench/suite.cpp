/*
 * Replaces the global operator new and delete so that heap allocations can be counted, and readies
 * a game for a benchmarked search. Unaligned and aligned requests go through separate helpers that
 * raise one shared counter, which Allocations reads. Nothing here resets it, so the cost of a
 * stretch of work is the difference between two readings.
 */
#include "bench/suite.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "console/console.h"
#include "game/cycle.h"
#include "game/state.h"
#include "tests/support/position.h"

namespace {

// Constant-initialized, so allocations made by static constructors before main are counted too.
std::atomic<std::uint64_t> allocations{0};

void* CountedAllocation(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would be mistaken for exhausted memory.
  if (size == 0) size = 1;
  if (void* p = std::malloc(size)) return p;
  throw std::bad_alloc();
}

void* CountedAlignedAllocation(std::size_t size, std::align_val_t alignment) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  const auto align = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a size that is a multiple of the alignment.
  const std::size_t rounded = (size + align - 1) / align * align;
  // Size 20 at alignment 16 rounds to 35 / 16 * 16 = 32; size 0 rounds to 0 and takes one
  // alignment unit instead.
  if (void* p = std::aligned_alloc(align, rounded == 0 ? align : rounded)) return p;
  throw std::bad_alloc();
}

}  // namespace

// Every way of allocating through operator new is counted; the matching
// deletes free with std::free.
void* operator new(std::size_t size) { return CountedAllocation(size); }
void* operator new[](std::size_t size) { return CountedAllocation(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedAllocation(size);
  } catch (...) {
    // An exception leaving a noexcept function would terminate the program, so failure becomes
    // null.
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedAllocation(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return CountedAlignedAllocation(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return CountedAlignedAllocation(size, alignment);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace chess::bench {

std::uint64_t Allocations() { return allocations.load(std::memory_order_relaxed); }

void SetUpSearch(const SuitePosition& position, GameState& game, console::Screen& screen) {
  // The position must be loaded first, since the preparation works on the game it fills.
  if (!testing::LoadFen(position.fen, game)) {
    std::fprintf(stderr, "bench: malformed position %s\n", position.name);
    std::abort();
  }
  PrepareWhiteSearch(game, screen);
}

}  // namespace chess::bench
