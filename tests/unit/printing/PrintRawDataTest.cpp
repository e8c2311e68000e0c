// SPDX-License-Identifier: GPL-3.0-or-later
#include "printing/PrintRawData.h"

#include "base/Kv3Error.h"

#include <gtest/gtest.h>

using namespace kv3;

namespace {

// Records each document and takes it, or refuses every one.
class RecordingSpooler : public Spooler
{
public:
    explicit RecordingSpooler(bool taking = true) : m_taking(taking) {}

    int documents = 0;
    QString printerName;
    QString documentName;
    QByteArray data;

    bool printRawDocument(const QString& printer, const QString& document, QByteArrayView bytes) override
    {
        ++documents;
        printerName = printer;
        documentName = document;
        data = bytes.toByteArray();
        return m_taking;
    }

private:
    bool m_taking;
};

const uint8_t kDrawer1[] = {0x1B, 0x43, 0x01, 0x00, 0x00};

// The message the operator sees, or "(no error)".
QString outcomeOf(Spooler& spooler, const QString& printerName, int32_t count)
{
    try {
        PrintRawData(spooler, printerName, kRawDocumentName, kDrawer1, count);
    } catch (const Kv3Error& error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}

} // namespace

TEST(PrintRawData, PassesNamesAndAllBytesAsOneDocument)
{
    RecordingSpooler spooler;
    PrintRawData(spooler, QStringLiteral("Other Printer"), QStringLiteral("doc"), kDrawer1, 5);
    EXPECT_EQ(spooler.printerName, QStringLiteral("Other Printer"));
    EXPECT_EQ(spooler.documentName, QStringLiteral("doc"));
    EXPECT_EQ(spooler.data, QByteArray::fromHex("1b43010000"));
    EXPECT_EQ(spooler.documents, 1);
}

// "Norim Printer" keeps the text the operator knows; a station's own queue is named,
// so that the fixture whose queue is missing says which.
TEST(PrintRawData, ErrorNamesTheQueueAskedFor)
{
    RecordingSpooler refusing(false);
    const QString message = outcomeOf(refusing, kRawPrinterName, 5);
    EXPECT_EQ(message, QStringLiteral("没有发现 Norim Printer !"));
    EXPECT_EQ(message.size(), 20);
    EXPECT_EQ(outcomeOf(refusing, QStringLiteral("Fixture_2"), 5),
              QStringLiteral("Printer queue \"Fixture_2\" not found"));
    try {
        PrintRawData(refusing, kRawPrinterName, kRawDocumentName, kDrawer1, 5);
        ADD_FAILURE() << "no error";
    } catch (const Kv3Error& error) {
        EXPECT_EQ(error.kind(), ErrorKind::NotReady); // the run is recorded as not-ready
    }
}

// A negative count would read far past the buffer: it fails before the spooler is asked.
TEST(PrintRawData, NegativeCountFailsWithoutADocument)
{
    RecordingSpooler spooler;
    EXPECT_EQ(outcomeOf(spooler, kRawPrinterName, -1), kRawPrinterMissing);
    EXPECT_EQ(spooler.documents, 0);
}

TEST(PrintRawData, ConvenienceOverloadUsesTheReplaceableSystemSpooler)
{
    RecordingSpooler spooler;
    setSystemSpooler(&spooler);
    PrintRawData(kRawPrinterName, kRawDocumentName, kDrawer1, 5);
    setSystemSpooler(nullptr);
    EXPECT_EQ(spooler.documents, 1);
    EXPECT_NE(&systemSpooler(), &spooler);
}
