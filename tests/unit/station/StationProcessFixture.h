// SPDX-License-Identifier: GPL-3.0-or-later
// kv3-test run as a process against the simulated terminal and the private print
// server, in a work folder of its own that also holds its settings and data folder.
#pragma once

#include "PrintCapture.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using kv3::test::PrintCapture;
namespace server = kv3::test::testServer;

struct Finished
{
    int exitCode = -1;
    QString out;
    QString err;
};

class StationProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(workDir.isValid());
        server::remove(QStringLiteral("Norim_Printer"));
        // Every tool started here has the work folder's settings and keeps its records in
        // the work folder's data folder, not the user's.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(workDir.filePath(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(workDir.filePath(QStringLiteral("data"))));
    }
    void TearDown() override
    {
        server::remove(QStringLiteral("Norim_Printer"));
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_HOME");
    }

    void startTool(const QStringList& arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("KV3_DEMO"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(workDir.path());
        process.start(QStringLiteral(KV3_TEST_TOOL), arguments);
        ASSERT_TRUE(process.waitForStarted());
    }
    QString defaultDatabase() const
    {
        return workDir.filePath(QStringLiteral("data/kv3-bench/kv3-bench/records.sqlite"));
    }
    Finished finish()
    {
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }
    // Time-outs at a twentieth: a full RFID test without a card takes half a second.
    Finished run(QStringList arguments)
    {
        arguments.prepend(QStringLiteral("0.05"));
        arguments.prepend(QStringLiteral("--time-scale"));
        startTool(arguments);
        return finish();
    }

    QTemporaryDir workDir;
    QProcess process;
};
