// SPDX-License-Identifier: GPL-3.0-or-later
#include "StartOptions.h"

#include "base/CommandOptions.h"
#include "records/TestCatalog.h"

namespace kv3 {

namespace {

// The window's own options, each taking itself into options.
CommandOptions startOptions(StartOptions& options)
{
    const auto flag = [](bool& into) {
        return [&into](const QString&) {
            into = true;
            return QString();
        };
    };
    return CommandOptions({
        {QStringLiteral("--demo"),
         {},
         QStringLiteral("use a simulated terminal in place of the real one (as KV3_DEMO=1)"),
         flag(options.demo)},
        {QStringLiteral("--in-documents"),
         {},
         QStringLiteral("run in the folder \"KV3 Bench\" of the user's documents, made with\n"
                        "its Image folder and the sample pictures on first start; without\n"
                        "it the tool runs in the current folder"),
         flag(options.inDocuments)},
        {QStringLiteral("-h"), {}, {}, flag(options.help), {}, false},
        {QStringLiteral("--help"),
         {},
         QStringLiteral("print this help and end"),
         flag(options.help),
         {},
         false},
        {QStringLiteral("--version"),
         {},
         QStringLiteral("print the version and end"),
         flag(options.version),
         {},
         false},
    });
}

} // namespace

StartOptions parseStartOptions(const QStringList& arguments)
{
    StartOptions options;
    const CommandOptions table = startOptions(options);
    // Anything else is Qt's (-platform offscreen, -style ...), which QApplication takes.
    for (const QString& argument : arguments.mid(1)) {
        if (const CommandOption* option = table.find(argument))
            option->take({});
    }
    return options;
}

namespace {

// "The bench tests ...: RFID, magnetic card, ... and the automatic sequence.", as the
// catalog lists what each test tests, in lines of at most 88 characters.
QString testsText()
{
    QStringList tests;
    for (const TestEntry& test : testCatalog()) {
        const QString about = QString::fromLatin1(test.about);
        if (test.about && !tests.contains(about))
            tests += about;
    }
    const QString last = tests.takeLast();
    const QStringList words =
        (QStringLiteral("The bench tests of the KV3 point-of-sale terminal in a window: ") +
         tests.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last + u'.')
            .split(u' ');
    QString text, line;
    for (const QString& word : words) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > 88) {
            text += line + u'\n';
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    return text + line + u'\n';
}

} // namespace

QString startHelpText()
{
    StartOptions options;
    const CommandOptions table = startOptions(options);
    return QStringLiteral("Usage: kv3-bench ") + table.synopsis(17) +
           QStringLiteral(" [Qt options]\n"
                          "       kv3-bench --help | --version\n") +
           testsText() +
           QStringLiteral("\n"
                          "Options:\n") +
           table.help() +
           QStringLiteral(
               "Qt's own options are taken too, for example -platform offscreen.\n"
               "\n"
               "The automatic test's log, \"自动测试.txt\", and the print page's pictures, \"Image\",\n"
               "are in the folder the tool runs in. F1 in the window shows the version.\n"
               "\n"
               "Environment:\n"
               "  KV3_DEMO=1      demo mode, as --demo\n");
}

} // namespace kv3
