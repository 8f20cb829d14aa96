/*
 * Replaces the program's global operator new and delete with versions that keep a running count of
 * heap bytes. Each form of new ends in Allocate, which checks the cap, takes memory from malloc or
 * aligned_alloc and raises the live count and the peak; each form of delete ends in Free, which
 * lowers the count. An AllocationMeter sets the shared peak and cap when built, and Peak reads the
 * difference from its start.
 */
#include "allocation_meter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace swfgen::testing {
namespace {

// Constant-initialized, so an allocation made by another file's static initializer already finds
// valid counts.
std::atomic<size_t> live{0};
std::atomic<size_t> peak{0};
std::atomic<size_t> cap{SIZE_MAX};

void* Allocate(size_t size, size_t alignment) {
  if (live.load() + size > cap.load()) return nullptr;
  // aligned_alloc gets a multiple of the alignment: 100 bytes at 64 become 128. malloc(0) may
  // return null, which would look like a failure, so it asks for 1.
  void* p = alignment > alignof(std::max_align_t)
                ? std::aligned_alloc(
                      alignment, (size + alignment - 1) / alignment * alignment)
                : std::malloc(size ? size : 1);
  if (p == nullptr) return nullptr;
  // Counts the usable size, not the requested one, because Free can only learn the former from the
  // pointer.
  const size_t now = live += malloc_usable_size(p);
  size_t before = peak.load();
  // A failed exchange reloads before, so the loop ends once another thread has stored a peak at
  // least as high.
  while (now > before && !peak.compare_exchange_weak(before, now)) {
  }
  return p;
}

void* AllocateOrThrow(size_t size, size_t alignment) {
  void* p = Allocate(size, alignment);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void Free(void* p) {
  if (p == nullptr) return;
  // The size must be read while the block is still allocated.
  live -= malloc_usable_size(p);
  std::free(p);
}

}  // namespace

AllocationMeter::AllocationMeter(size_t limit) : start_(live.load()) {
  peak = start_;
  cap = limit;
}

// Lifts the cap entirely; it does not bring back an earlier one.
AllocationMeter::~AllocationMeter() { cap = SIZE_MAX; }

size_t AllocationMeter::Peak() const {
  const size_t most = peak.load();
  return most > start_ ? most - start_ : 0;
}

}  // namespace swfgen::testing

// Every form of new and delete, so that none reaches another allocator's
// (the sanitizers' replace them too).
using swfgen::testing::AllocateOrThrow;
using swfgen::testing::Free;
constexpr size_t kPlain = alignof(std::max_align_t);

void* operator new(size_t size) { return AllocateOrThrow(size, kPlain); }
void* operator new[](size_t size) { return AllocateOrThrow(size, kPlain); }
// The nothrow forms skip AllocateOrThrow, so passing the cap gives null.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return swfgen::testing::Allocate(size, kPlain);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return swfgen::testing::Allocate(size, kPlain);
}
void* operator new(size_t size, std::align_val_t alignment) {
  return AllocateOrThrow(size, static_cast<size_t>(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment) {
  return AllocateOrThrow(size, static_cast<size_t>(alignment));
}
void* operator new(size_t size, std::align_val_t alignment,
                   const std::nothrow_t&) noexcept {
  return swfgen::testing::Allocate(size, static_cast<size_t>(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment,
                     const std::nothrow_t&) noexcept {
  return swfgen::testing::Allocate(size, static_cast<size_t>(alignment));
}
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, size_t) noexcept { Free(p); }
void operator delete[](void* p, size_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }
// free takes blocks from aligned_alloc as well, so size and alignment can be ignored.
void operator delete(void* p, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t,
                     const std::nothrow_t&) noexcept {
  Free(p);
}
void operator delete[](void* p, std::align_val_t,
                       const std::nothrow_t&) noexcept {
  Free(p);
}
