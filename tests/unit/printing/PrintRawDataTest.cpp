#include "printing/PrintRawData.h"

#include "base/Kv3Error.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

using namespace kv3;

namespace {

// Records every call and fails the one it is told to fail.
class RecordingSpooler : public Spooler
{
public:
    explicit RecordingSpooler(QString failing = {}) : m_failing(std::move(failing)) {}

    QStringList calls;
    QString printerName;
    QString documentName;
    QByteArray written;
    std::optional<uint32_t> reportWritten;

    bool OpenPrinter(const QString& name, Handle& handle) override
    {
        printerName = name;
        handle = this;
        return step("open");
    }
    bool StartDocPrinter(Handle handle, const QString& name) override
    {
        documentName = name;
        return step("startDoc", handle);
    }
    bool StartPagePrinter(Handle handle) override { return step("startPage", handle); }
    bool WritePrinter(Handle handle, const uint8_t* data, uint32_t count, uint32_t& done) override
    {
        written = QByteArray(reinterpret_cast<const char*>(data), qsizetype(count));
        done = reportWritten.value_or(count);
        return step("write", handle);
    }
    bool EndPagePrinter(Handle handle) override { return step("endPage", handle); }
    bool EndDocPrinter(Handle handle) override { return step("endDoc", handle); }
    bool ClosePrinter(Handle handle) override { return step("close", handle); }

private:
    bool step(const char* name, Handle handle = nullptr)
    {
        calls << QString::fromLatin1(name);
        if (handle && handle != this)
            calls << QStringLiteral("(wrong handle)");
        return m_failing != QLatin1String(name);
    }

    QString m_failing;
};

const uint8_t kDrawer1[] = {0x1B, 0x43, 0x01, 0x00, 0x00};

struct CleanupCase
{
    const char* failing;
    bool raises;
    QStringList expectedCalls;
};

void PrintTo(const CleanupCase& c, std::ostream* os)
{
    *os << (*c.failing ? c.failing : "none");
}

class PrintRawDataCleanup : public ::testing::TestWithParam<CleanupCase>
{
};

} // namespace

TEST_P(PrintRawDataCleanup, RunsOnlyTheClosingCallsThatMatchTheFailedStep)
{
    RecordingSpooler spooler(QString::fromLatin1(GetParam().failing));
    const bool expectFailure = GetParam().raises;
    try {
        PrintRawData(spooler, kRawPrinterName, kRawDocumentName, kDrawer1, 5);
        EXPECT_FALSE(expectFailure) << "no error raised";
    } catch (const Kv3Error& error) {
        EXPECT_TRUE(expectFailure);
        EXPECT_EQ(error.message(), QStringLiteral("没有发现 Norim Printer !"));
    }
    EXPECT_EQ(spooler.calls, GetParam().expectedCalls);
}

INSTANTIATE_TEST_SUITE_P(
    EveryStep, PrintRawDataCleanup,
    ::testing::Values(
        CleanupCase{"", false, {"open", "startDoc", "startPage", "write", "endPage", "endDoc", "close"}},
        CleanupCase{"open", true, {"open"}}, CleanupCase{"startDoc", true, {"open", "startDoc", "close"}},
        CleanupCase{"startPage", true, {"open", "startDoc", "startPage", "endDoc", "close"}},
        CleanupCase{"write", true, {"open", "startDoc", "startPage", "write", "endDoc", "close"}},
        CleanupCase{
            "endPage", true, {"open", "startDoc", "startPage", "write", "endPage", "endDoc", "close"}},
        // Ending the document is where the spooler takes or refuses it.
        CleanupCase{"endDoc", true, {"open", "startDoc", "startPage", "write", "endPage", "endDoc", "close"}},
        // A failed close is not the operator's concern once the document is taken.
        CleanupCase{
            "close", false, {"open", "startDoc", "startPage", "write", "endPage", "endDoc", "close"}}),
    [](const auto& info) { return std::string(*info.param.failing ? info.param.failing : "none"); });

TEST(PrintRawData, PassesNamesAndAllBytesInOneWrite)
{
    RecordingSpooler spooler;
    PrintRawData(spooler, QStringLiteral("Other Printer"), QStringLiteral("doc"), kDrawer1, 5);
    EXPECT_EQ(spooler.printerName, QStringLiteral("Other Printer"));
    EXPECT_EQ(spooler.documentName, QStringLiteral("doc"));
    EXPECT_EQ(spooler.written, QByteArray::fromHex("1b43010000"));
    EXPECT_EQ(spooler.calls.count(QStringLiteral("write")), 1);
}

TEST(PrintRawData, ShortWriteCountsAsSuccess)
{
    RecordingSpooler spooler;
    spooler.reportWritten = 2;
    EXPECT_NO_THROW(PrintRawData(spooler, kRawPrinterName, kRawDocumentName, kDrawer1, 5));
    EXPECT_TRUE(spooler.calls.contains(QStringLiteral("endPage")));
}

TEST(PrintRawData, ErrorNamesTheFixedPrinterWhateverNameWasPassed)
{
    RecordingSpooler spooler(QStringLiteral("open"));
    try {
        PrintRawData(spooler, QStringLiteral("Elsewhere"), kRawDocumentName, kDrawer1, 5);
        FAIL() << "no error raised";
    } catch (const Kv3Error& error) {
        EXPECT_EQ(error.message(), QStringLiteral("没有发现 Norim Printer !"));
        EXPECT_EQ(error.message().size(), 20);
    }
}

TEST(PrintRawData, ConvenienceOverloadUsesTheReplaceableSystemSpooler)
{
    RecordingSpooler spooler;
    setSystemSpooler(&spooler);
    PrintRawData(kRawPrinterName, kRawDocumentName, kDrawer1, 5);
    setSystemSpooler(nullptr);
    EXPECT_EQ(spooler.calls.size(), 7);
    EXPECT_NE(&systemSpooler(), &spooler);
}
