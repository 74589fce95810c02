#include "LockCounter.h"

#include <atomic>
#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

namespace
{
thread_local bool counting = false;
thread_local std::size_t lockCalls = 0;
thread_local std::size_t wakeCalls = 0;
thread_local std::size_t writeCalls = 0;

// The C library's own definition of `name`, looked up once. The first call of each may come
// before main (static constructors lock mutexes), so the lookup happens on demand.
template <typename Function>
Function next(std::atomic<Function>& cache, const char* name)
{
    auto f = cache.load(std::memory_order_acquire);
    if (f == nullptr)
    {
        f = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
        cache.store(f, std::memory_order_release);
    }
    return f;
}

void count(std::size_t& counter)
{
    if (counting)
        ++counter;
}
} // namespace

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VEXIL_THREAD_SANITIZER 1
#endif
#endif

// Exported, so that the shared libraries' calls (X11's, the C++ library's) come here too, rather
// than only the program's own.
#define VEXIL_EXPORTED __attribute__((visibility("default")))

// Each definition counts, then forwards to the C library's. Under ThreadSanitizer the definitions
// here take the place of its own interceptors, which must still see every lock and wake-up to
// follow the threads; those calls go on to the interceptor (its __interceptor_ name, which is
// there for the functions it watches) instead of straight to the C library.
#ifdef VEXIL_THREAD_SANITIZER
#define VEXIL_FORWARD(counter, result, name, params, args)                         \
    extern "C" result __interceptor_##name params __attribute__((weak));           \
    extern "C" VEXIL_EXPORTED result name params                                    \
    {                                                                               \
        using Function = result(*) params;                                          \
        static std::atomic<Function> real { nullptr };                              \
        count(counter);                                                             \
        if (__interceptor_##name != nullptr)                                        \
            return __interceptor_##name args;                                       \
        return next(real, #name) args;                                              \
    }
#else
#define VEXIL_FORWARD(counter, result, name, params, args)                         \
    extern "C" VEXIL_EXPORTED result name params                                    \
    {                                                                               \
        using Function = result(*) params;                                          \
        static std::atomic<Function> real { nullptr };                              \
        count(counter);                                                             \
        return next(real, #name) args;                                              \
    }
#endif

VEXIL_FORWARD(lockCalls, int, pthread_mutex_lock, (pthread_mutex_t * m), (m))
VEXIL_FORWARD(lockCalls, int, pthread_mutex_trylock, (pthread_mutex_t * m), (m))
VEXIL_FORWARD(lockCalls, int, pthread_mutex_timedlock, (pthread_mutex_t * m, const struct timespec* t), (m, t))
VEXIL_FORWARD(lockCalls, int, pthread_rwlock_rdlock, (pthread_rwlock_t * l), (l))
VEXIL_FORWARD(lockCalls, int, pthread_rwlock_wrlock, (pthread_rwlock_t * l), (l))
VEXIL_FORWARD(lockCalls, int, pthread_rwlock_tryrdlock, (pthread_rwlock_t * l), (l))
VEXIL_FORWARD(lockCalls, int, pthread_rwlock_trywrlock, (pthread_rwlock_t * l), (l))
VEXIL_FORWARD(lockCalls, int, pthread_spin_lock, (pthread_spinlock_t * l), (l))
VEXIL_FORWARD(lockCalls, int, pthread_spin_trylock, (pthread_spinlock_t * l), (l))
VEXIL_FORWARD(wakeCalls, int, pthread_cond_signal, (pthread_cond_t * c), (c))
VEXIL_FORWARD(wakeCalls, int, pthread_cond_broadcast, (pthread_cond_t * c), (c))
VEXIL_FORWARD(wakeCalls, int, sem_post, (sem_t * s), (s))
// std::condition_variable wakes its waiters inside the C++ library, out of reach of the C calls
// above; its two members are taken over by their symbol names instead.
VEXIL_FORWARD(wakeCalls, void, _ZNSt18condition_variable10notify_oneEv, (void* self), (self))
VEXIL_FORWARD(wakeCalls, void, _ZNSt18condition_variable10notify_allEv, (void* self), (self))
VEXIL_FORWARD(writeCalls, ssize_t, write, (int fd, const void* buffer, size_t size), (fd, buffer, size))

#undef VEXIL_FORWARD

namespace vexiltest
{
ScopedLockCount::ScopedLockCount()
{
    lockCalls = wakeCalls = writeCalls = 0;
    counting = true;
}

ScopedLockCount::~ScopedLockCount() { counting = false; }

std::size_t ScopedLockCount::locks() const { return lockCalls; }
std::size_t ScopedLockCount::wakeUps() const { return wakeCalls; }
std::size_t ScopedLockCount::writes() const { return writeCalls; }
} // namespace vexiltest
