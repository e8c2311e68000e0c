// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into a process under test (LD_PRELOAD): the first rename() onto a path
// ending in KV3_TEST_RENAME_TARGET raises the signal KV3_TEST_RENAME_SIGNAL (a number)
// in the process just before the rename is carried out, as a signal that comes in the
// middle of replacing a file would. Every rename then goes on as usual.
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace {

std::atomic<bool> g_raised{false};

bool endsWith(const char* text, const char* tail)
{
    const size_t n = std::strlen(text);
    const size_t m = std::strlen(tail);
    return n >= m && std::strcmp(text + n - m, tail) == 0;
}

} // namespace

extern "C" int rename(const char* from, const char* to)
{
    using Rename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    const char* target = std::getenv("KV3_TEST_RENAME_TARGET");
    const char* signal = std::getenv("KV3_TEST_RENAME_SIGNAL");
    if (target && signal && endsWith(to, target) && !g_raised.exchange(true))
        std::raise(std::atoi(signal));
    return real(from, to);
}
