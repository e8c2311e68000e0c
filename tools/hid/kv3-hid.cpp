// kv3-hid: what the HID layer sees and what goes on the wire, for a technician
// whose terminal is not found.
#include "CapsCommand.h"
#include "FrameCommand.h"
#include "ListCommand.h"
#include "tools/commandline/CommandLine.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>

static int usage()
{
    std::fputs("usage: kv3-hid list\n"
               "       kv3-hid caps FILE\n"
               "       kv3-hid frame REQUEST [--report-length L] [--id8 N] [--id40 N]\n"
               "         REQUEST: rfid | ibutton | track1 | track2 | track3 | display TEXT\n",
               stderr);
    return 2;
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
    if (std::strcmp(command, "list") == 0)
        return runListCommand(argc - 2, argv + 2);
    if (std::strcmp(command, "caps") == 0)
        return runCapsCommand(argc - 2, argv + 2);
    if (std::strcmp(command, "frame") == 0)
        return runFrameCommand(argc - 2, argv + 2);
    return usage();
}
