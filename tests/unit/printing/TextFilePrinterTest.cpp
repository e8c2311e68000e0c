// SPDX-License-Identifier: GPL-3.0-or-later
#include "printing/TextFilePrinter.h"

#include "printing/DefaultPrinter.h"
#include "tests/fakes/PrintCapture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv3;
using namespace kv3::test;

namespace {

const QString kDefaultQueue = QStringLiteral("Office_Default");

} // namespace

TEST(TextFilePrinter, SendsTheFileAsTextToTheDefaultDestination)
{
    PrintCapture capture;
    ASSERT_TRUE(testServer::addRawQueue(kDefaultQueue, capture.deviceUri()));
    ASSERT_TRUE(testServer::setDefault(kDefaultQueue));
    EXPECT_TRUE(defaultPrintDestination().has_value());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("自动测试.txt"));
    const QByteArray text = "RFID: 12 34 56 78\r\n\xd7\xd4\xb6\xaf\xb2\xe2\xca\xd4\r\n";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();

    printTextFile(path);

    ASSERT_TRUE(capture.waitForJobs(1));
    EXPECT_EQ(capture.jobs(), QList<QByteArray>{text});
    const QList<CupsJob> jobs = testServer::jobs();
    ASSERT_FALSE(jobs.isEmpty());
    EXPECT_EQ(jobs.last().queue, kDefaultQueue);
    EXPECT_EQ(jobs.last().format, QStringLiteral("text/plain"));

    testServer::remove(kDefaultQueue);
    EXPECT_FALSE(defaultPrintDestination().has_value());
}
