// SPDX-License-Identifier: GPL-3.0-or-later
// kv3-hid: what the HID layer sees and what goes on the wire, for a technician
// whose terminal is not found.
#include "CapsCommand.h"
#include "FrameCommand.h"
#include "ListCommand.h"
#include "base/CommandOptions.h"
#include "base/Version.h"
#include "tools/commandline/CommandLine.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>

static QString usageText()
{
    return QStringLiteral("Usage: kv3-hid list\n"
                          "       kv3-hid caps FILE\n"
                          "       kv3-hid %1\n"
                          "       kv3-hid --help | --version\n")
        .arg(frameSynopsis());
}

static int usage()
{
    std::fputs(usageText().toUtf8().constData(), stderr);
    return 2;
}

// What --help prints: the usage and what each command does.
static int help()
{
    return kv3::answerStandardOutput(
        "kv3-hid",
        usageText() + QStringLiteral(
                          "\nDiagnostics of the KV3 terminal's HID link, for a technician whose terminal is "
                          "not found.\n\n"
                          "Commands:\n"
                          "  list    each HID device the system offers: what the terminal lookup sees of it\n"
                          "          and why it is or is not taken for the terminal\n"
                          "  caps    the report layout the tool would use for a device with the report\n"
                          "          descriptor in FILE\n"
                          "  frame   the output report the tool sends for REQUEST, in hexadecimal\n"),
        "help");
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    CommandLine commandLine(argc, argv);
    argc = commandLine.argc();
    argv = commandLine.argv();
    if (argc < 2)
        return usage();
    const char* command = argv[1];
    if (std::strcmp(command, "--version") == 0)
        return kv3::answerStandardOutput("kv3-hid", kv3::versionText(QStringLiteral("kv3-hid")), "version");
    if (std::strcmp(command, "--help") == 0 || std::strcmp(command, "-h") == 0)
        return help();
    if (std::strcmp(command, "list") == 0)
        return runListCommand(argc - 2, argv + 2);
    if (std::strcmp(command, "caps") == 0)
        return runCapsCommand(argc - 2, argv + 2);
    if (std::strcmp(command, "frame") == 0)
        return runFrameCommand(argc - 2, argv + 2);
    return usage();
}
