// SPDX-License-Identifier: GPL-3.0-or-later
#include "StartOptions.h"

namespace kv3 {

StartOptions parseStartOptions(const QStringList& arguments)
{
    StartOptions options;
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QLatin1String("--version"))
            options.version = true;
        else if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            options.help = true;
        else if (argument == QLatin1String("--demo"))
            options.demo = true;
        else if (argument == QLatin1String("--in-documents"))
            options.inDocuments = true;
    }
    return options;
}

QString startHelpText()
{
    return QStringLiteral(
        "Usage: kv3-bench [--demo] [--in-documents] [Qt options]\n"
        "The bench tests of the KV3 point-of-sale terminal in a window: RFID, magnetic card,\n"
        "iButton, customer display, cash drawer, receipt printer and the automatic sequence.\n"
        "\n"
        "Options:\n"
        "  --demo          use a simulated terminal in place of the real one (as KV3_DEMO=1)\n"
        "  --in-documents  run in the folder \"KV3 Bench\" of the user's documents, made with\n"
        "                  its Image folder and the sample pictures on first start; without\n"
        "                  it the tool runs in the current folder\n"
        "  -h, --help      print this help and end\n"
        "  --version       print the version and end\n"
        "Qt's own options are taken too, for example -platform offscreen.\n"
        "\n"
        "The automatic test's log, \"自动测试.txt\", and the print page's pictures, \"Image\",\n"
        "are in the folder the tool runs in. F1 in the window shows the version.\n"
        "\n"
        "Environment:\n"
        "  KV3_DEMO=1      demo mode, as --demo\n");
}

} // namespace kv3
