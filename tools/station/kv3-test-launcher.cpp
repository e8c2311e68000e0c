// SPDX-License-Identifier: GPL-3.0-or-later
// kv3-test on POSIX: blocks the signals that end a run (SIGINT, SIGTERM, SIGHUP) and
// runs the runner, kv3-test-run beside this program (or in ../libexec/kv3-bench when
// installed), in its place. A blocked signal stays pending across exec, so the runner,
// which takes them over as soon as its libraries are loaded, also handles one that
// came while they were: loading Qt and the print libraries takes tens of milliseconds,
// in which a signal would otherwise end the runner before it could check the terminal
// in or print its summary.
// Linked statically and with nothing but the C library, so that it starts at once.
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int, char** argv)
{
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    sigaddset(&held, SIGHUP);
    sigprocmask(SIG_BLOCK, &held, nullptr);

    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        std::fprintf(stderr, "kv3-test: cannot find its own program: %s\n", std::strerror(errno));
        return 2;
    }
    path[n] = '\0';
    char* slash = std::strrchr(path, '/');
    if (!slash) {
        std::fprintf(stderr, "kv3-test: cannot find its folder in %s\n", path);
        return 2;
    }
    // Beside this program in the build tree, or where the package puts it, out of the
    // command path: /usr/libexec/kv3-bench beside /usr/bin.
    const char* const runners[] = {"kv3-test-run", "../libexec/kv3-bench/kv3-test-run"};
    for (const char* runner : runners) {
        const size_t length = std::strlen(runner) + 1;
        if (static_cast<size_t>(slash + 1 - path) + length > sizeof path)
            continue;
        std::memcpy(slash + 1, runner, length);
        if (access(path, X_OK) == 0) {
            execv(path, argv);
            std::fprintf(stderr, "kv3-test: cannot start %s: %s\n", path, std::strerror(errno));
            return 2;
        }
    }
    *slash = '\0';
    std::fprintf(stderr, "kv3-test: cannot find kv3-test-run beside %s or in ../libexec/kv3-bench\n", path);
    return 2;
}
