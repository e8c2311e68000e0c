// SPDX-License-Identifier: GPL-3.0-or-later
// Saves the automatic test log in a process of its own, for the tests of what a
// folder, a file or a file-size limit refuses: as root, it first becomes the user
// "nobody", since root writes where an operator cannot.
// Usage: save-auto-log-as [--unprivileged] [--file-size-limit BYTES] DIR LINE...
// Exit 0 when saved; 1 with the error's message on stdout when not; 2 on bad use.
#include "base/Kv3Error.h"
#include "procedures/AutoLogFile.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// After the program and its libraries are loaded, so that it runs wherever the build
// tree lives, even in a folder that nobody cannot enter.
bool becomeNobody()
{
    if (::geteuid() != 0)
        return true;
    const passwd* nobody = ::getpwnam("nobody");
    return nobody && ::setgroups(0, nullptr) == 0 && ::setgid(nobody->pw_gid) == 0 &&
           ::setuid(nobody->pw_uid) == 0 && ::geteuid() == nobody->pw_uid;
}

bool limitFileSize(rlim_t bytes)
{
    rlimit limit = {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return false;
    limit.rlim_cur = bytes;
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    bool unprivileged = false;
    qlonglong fileSizeLimit = -1;
    while (!arguments.isEmpty() && arguments.front().startsWith(QStringLiteral("--"))) {
        const QString option = arguments.takeFirst();
        if (option == QStringLiteral("--unprivileged"))
            unprivileged = true;
        else if (option == QStringLiteral("--file-size-limit") && !arguments.isEmpty())
            fileSizeLimit = arguments.takeFirst().toLongLong();
        else
            return 2;
    }
    if (arguments.isEmpty())
        return 2;
    if (unprivileged && !becomeNobody()) {
        std::fputs("cannot become nobody\n", stderr);
        return 2;
    }
    if (fileSizeLimit >= 0 && !limitFileSize(static_cast<rlim_t>(fileSizeLimit))) {
        std::fputs("cannot set the file-size limit\n", stderr);
        return 2;
    }
    const QString dir = arguments.takeFirst();
    try {
        kv3::saveAutoLog(dir, arguments);
    } catch (const kv3::Kv3Error& e) {
        std::fputs(e.message().toUtf8().constData(), stdout);
        return 1;
    }
    return 0;
}
