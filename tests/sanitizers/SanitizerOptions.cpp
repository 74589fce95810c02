// Compiled into every program of a sanitizer build (the top-level CMakeLists.txt adds it): the
// sanitizers' defaults, so that any finding fails whatever runs the program (ctest, a fuzzer, the
// LV2 build's manifest helper, a developer's shell), and the suppressions for third-party code.
// The ASAN_OPTIONS, UBSAN_OPTIONS, LSAN_OPTIONS and TSAN_OPTIONS variables still override them.

#define VEXIL_SANITIZER_HOOK extern "C" __attribute__((visibility("default"), used))

#if defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define VEXIL_ASAN 1
 #endif
 #if __has_feature(thread_sanitizer)
  #define VEXIL_TSAN 1
 #endif
#endif

#if VEXIL_ASAN

VEXIL_SANITIZER_HOOK const char* __asan_default_options()
{
    // abort_on_error: a finding ends the process with SIGABRT, which no test harness mistakes
    // for a pass. The extra checks catch a stack frame used after its function returned and a
    // static initialised from another translation unit's not-yet-initialised static.
    return "abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1";
}

// Undefined behaviour is reported and, by default, survived; halting makes it a failure.
VEXIL_SANITIZER_HOOK const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1:suppressions=" VEXIL_SANITIZER_SUPPRESSIONS_DIR "/ubsan.supp";
}

VEXIL_SANITIZER_HOOK const char* __lsan_default_options()
{
    return "suppressions=" VEXIL_SANITIZER_SUPPRESSIONS_DIR "/lsan.supp:print_suppressions=0";
}

#endif

#if VEXIL_TSAN

VEXIL_SANITIZER_HOOK const char* __tsan_default_options()
{
    // Any report already makes the process exit with status 66 once it ends; the second stack
    // shows where the other side of a lock-order inversion took its lock.
    return "second_deadlock_stack=1:suppressions=" VEXIL_SANITIZER_SUPPRESSIONS_DIR "/tsan.supp";
}

#endif
