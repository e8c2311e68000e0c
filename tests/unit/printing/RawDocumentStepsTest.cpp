// SPDX-License-Identifier: GPL-3.0-or-later
// The seven spooler calls of one raw document, as the Windows backend makes them: their
// order and the clean-up after each failed step.
#include "printing/RawDocumentSteps.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

using namespace kv3;

namespace {

// Records every call and fails the one it is told to fail.
class RecordingCalls
{
public:
    explicit RecordingCalls(QString failing = {}) : m_failing(std::move(failing)) {}

    QStringList calls;
    QString printerName;
    QString documentName;
    QByteArray written;
    std::optional<uint32_t> reportWritten;

    bool open(const QString& name)
    {
        printerName = name;
        return step("open");
    }
    bool startDocument(const QString& name)
    {
        documentName = name;
        return step("startDoc");
    }
    bool startPage() { return step("startPage"); }
    bool write(QByteArrayView data, uint32_t& done)
    {
        written = data.toByteArray();
        done = reportWritten.value_or(uint32_t(data.size()));
        return step("write");
    }
    bool endPage() { return step("endPage"); }
    bool endDocument() { return step("endDoc"); }
    bool close() { return step("close"); }

private:
    bool step(const char* name)
    {
        calls << QString::fromLatin1(name);
        return m_failing != QLatin1String(name);
    }

    QString m_failing;
};

const QByteArray kDrawer1 = QByteArray::fromHex("1b43010000");

struct CleanupCase
{
    const char* failing;
    bool taken;
    QStringList expectedCalls;
};

void PrintTo(const CleanupCase& c, std::ostream* os)
{
    *os << (*c.failing ? c.failing : "none");
}

class RawDocumentCleanup : public ::testing::TestWithParam<CleanupCase>
{
};

} // namespace

TEST_P(RawDocumentCleanup, RunsOnlyTheClosingCallsThatMatchTheFailedStep)
{
    RecordingCalls calls(QString::fromLatin1(GetParam().failing));
    EXPECT_EQ(sendRawDocument(calls, QStringLiteral("Norim Printer"), QStringLiteral(" "), kDrawer1),
              GetParam().taken);
    EXPECT_EQ(calls.calls, GetParam().expectedCalls);
}

INSTANTIATE_TEST_SUITE_P(
    EveryStep, RawDocumentCleanup,
    ::testing::Values(
        CleanupCase{"", true, {"open", "startDoc", "startPage", "write", "endPage", "endDoc", "close"}},
        CleanupCase{"open", false, {"open"}}, CleanupCase{"startDoc", false, {"open", "startDoc", "close"}},
        CleanupCase{"startPage", false, {"open", "startDoc", "startPage", "endDoc", "close"}},
        CleanupCase{"write", false, {"open", "startDoc", "startPage", "write", "endDoc", "close"}},
        CleanupCase{
            "endPage", false, {"open", "startDoc", "startPage", "write", "endPage", "endDoc", "close"}},
        // Ending the document is where the spooler takes or refuses it.
        CleanupCase{
            "endDoc", false, {"open", "startDoc", "startPage", "write", "endPage", "endDoc", "close"}},
        // A failed close is not the operator's concern once the document is taken.
        CleanupCase{"close", true, {"open", "startDoc", "startPage", "write", "endPage", "endDoc", "close"}}),
    [](const auto& info) { return std::string(*info.param.failing ? info.param.failing : "none"); });

TEST(RawDocumentSteps, PassesNamesAndAllBytesInOneWrite)
{
    RecordingCalls calls;
    sendRawDocument(calls, QStringLiteral("Other Printer"), QStringLiteral("doc"), kDrawer1);
    EXPECT_EQ(calls.printerName, QStringLiteral("Other Printer"));
    EXPECT_EQ(calls.documentName, QStringLiteral("doc"));
    EXPECT_EQ(calls.written, kDrawer1);
    EXPECT_EQ(calls.calls.count(QStringLiteral("write")), 1);
}

TEST(RawDocumentSteps, ShortWriteCountsAsSuccess)
{
    RecordingCalls calls;
    calls.reportWritten = 2;
    EXPECT_TRUE(sendRawDocument(calls, QStringLiteral("Norim Printer"), QStringLiteral(" "), kDrawer1));
    EXPECT_TRUE(calls.calls.contains(QStringLiteral("endPage")));
}
