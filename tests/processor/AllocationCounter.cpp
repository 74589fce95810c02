/*
 * Counts one thread's heap allocations by replacing the global operator new and delete, or, in a
 * sanitizer build, through the sanitizer's malloc hook. Both routes update the same two
 * thread-local variables, which ScopedAllocationCount resets, switches and reads.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define VEXIL_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define VEXIL_SANITIZED_ALLOCATOR 1
 #endif
#endif

#if VEXIL_SANITIZED_ALLOCATOR
 #include <sanitizer/allocator_interface.h>
#endif

namespace
{
// Thread-local, so that other threads' allocations stay out of the total and need no
// synchronisation.
thread_local bool counting = false;
thread_local std::size_t allocations = 0;

#if VEXIL_SANITIZED_ALLOCATOR

// A sanitizer owns the allocator and its operator new, which a second definition would clash with
// (ThreadSanitizer) or bypass (AddressSanitizer's new/delete checks); it reports every allocation,
// malloc and new alike, to a hook instead.
void countAllocation(const volatile void*, std::size_t)
{
    if (counting)
        ++allocations;
}

void ignoreRelease(const volatile void*) {}

// The initialiser does the installing, during static initialisation; the constant itself is not
// read again.
const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(countAllocation, ignoreRelease);

#else

void* allocate(std::size_t size)
{
    if (counting)
        ++allocations;
    // malloc(0) may return null, which would pass for exhausted memory, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align)
{
    if (counting)
        ++allocations;
    const auto a = static_cast<std::size_t>(align);
    // aligned_alloc is given a multiple of the alignment: 40 bytes at 32 become (40 + 31) / 32 *
    // 32 = 64.
    if (void* p = std::aligned_alloc(a, ((size == 0 ? 1 : size) + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}

#endif
} // namespace

#if ! VEXIL_SANITIZED_ALLOCATOR
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
// Every form can use free, since both allocators above get their memory from the malloc family.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#endif

namespace vexiltest
{
ScopedAllocationCount::ScopedAllocationCount()
{
    // Scopes do not nest: an inner one clears the outer one's total and stops its counting on
    // leaving.
    allocations = 0;
    counting = true;
}

ScopedAllocationCount::~ScopedAllocationCount() { counting = false; }

std::size_t ScopedAllocationCount::count() const { return allocations; }
} // namespace vexiltest
