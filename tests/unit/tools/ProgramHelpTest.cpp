// SPDX-License-Identifier: GPL-3.0-or-later
// Every program's help and version as a script and the manual pages read them: the help
// begins with "Usage:" and its synopsis, with no screen; an output that cannot take them
// is an exit status of 2 with the reason; kv3-records refuses what it does not know,
// under its own name.
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

struct Finished
{
    int exitCode = -1;
    QString out, err;
};

// program with arguments, without a display; its standard output into outputFile when
// one is given.
Finished run(const QString& program, const QStringList& arguments, const QString& outputFile = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    process.start(program, arguments);
    Finished done;
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return done;
    done.exitCode = process.exitCode();
    done.out = QString::fromUtf8(process.readAllStandardOutput());
    done.err = QString::fromUtf8(process.readAllStandardError());
    return done;
}

const struct
{
    const char* name;
    const char* path;
} kPrograms[] = {{"kv3-bench", KV3_BENCH_TOOL},
                 {"kv3-test", KV3_TEST_TOOL},
                 {"kv3-hid", KV3_HID_TOOL},
                 {"kv3-records", KV3_RECORDS_TOOL}};

TEST(ProgramHelp, BeginsWithTheUsageAndFailsWhenItCannotBeWritten)
{
    for (const auto& program : kPrograms) {
        SCOPED_TRACE(program.name);
        const QString name = QString::fromLatin1(program.name);
        const Finished help = run(QString::fromLatin1(program.path), {QStringLiteral("--help")});
        EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
        EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: ") + name + u' ')) << help.out.toStdString();

        for (const char* option : {"--help", "--version"}) {
            SCOPED_TRACE(option);
            const Finished full = run(QString::fromLatin1(program.path), {QString::fromLatin1(option)},
                                      QStringLiteral("/dev/full"));
            EXPECT_EQ(full.exitCode, 2);
            EXPECT_TRUE(full.err.startsWith(name + QStringLiteral(": cannot write the ")))
                << full.err.toStdString();
        }
    }
}

TEST(ProgramHelp, TheRecordsWindowRefusesWhatItDoesNotKnowBeforeItNeedsAScreen)
{
    const struct
    {
        QStringList arguments;
        const char* error;
    } cases[] = {
        {{"--bogus"}, "kv3-records: unknown option --bogus\n"},
        {{"--db", "x.sqlite", "stray"}, "kv3-records: unknown argument stray\n"},
        {{"--db"}, "kv3-records: --db needs a path\n"},
        {{"--server="}, "kv3-records: --server needs a URI\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Finished done = run(QStringLiteral(KV3_RECORDS_TOOL), c.arguments);
        EXPECT_EQ(done.exitCode, 2);
        EXPECT_TRUE(done.err.startsWith(QString::fromUtf8(c.error) + QStringLiteral("Usage: kv3-records ")))
            << done.err.toStdString();
        EXPECT_TRUE(done.out.isEmpty());
    }
}

} // namespace
