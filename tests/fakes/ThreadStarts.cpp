// SPDX-License-Identifier: GPL-3.0-or-later
#include "ThreadStarts.h"

#include <atomic>
#include <dlfcn.h>
#include <pthread.h>

namespace {

std::atomic<int> g_started{0};

} // namespace

// Defined in the test program, this pthread_create comes before the C library's for
// every caller in the process; it counts and hands on to the next one (the C library's,
// or a sanitizer's that wraps it).
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) noexcept
{
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    ++g_started;
    return next(thread, attributes, start, argument);
}

namespace kv3::test {

int threadsStarted()
{
    return g_started;
}

} // namespace kv3::test
