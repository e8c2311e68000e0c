// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrintRawData.h"

#include "PlatformSpooler.h"
#include "base/Kv3Error.h"

#include <QCoreApplication>

namespace kv3 {

namespace {

Spooler* g_replacement = nullptr;
QString g_rawPrinterName;

} // namespace

QString rawPrinterName()
{
    return g_rawPrinterName.isEmpty() ? kRawPrinterName : g_rawPrinterName;
}

void setRawPrinterName(const QString& name)
{
    g_rawPrinterName = name;
}

QString rawPrinterMissing(const QString& printerName)
{
    if (printerName == kRawPrinterName)
        return kRawPrinterMissing;
    return QCoreApplication::translate("kv3::PrintRawData", "Printer queue \"%1\" not found")
        .arg(printerName);
}

Spooler& systemSpooler()
{
    return g_replacement ? *g_replacement : platformSpooler();
}

void setSystemSpooler(Spooler* spooler)
{
    g_replacement = spooler;
}

void PrintRawData(Spooler& spooler, const QString& printerName, const QString& documentName,
                  const uint8_t* data, int32_t count)
{
    // A negative count would read far past the buffer. Every failure looks the same to
    // the operator: the printer is not there.
    if (count < 0 || !spooler.printRawDocument(printerName, documentName, QByteArrayView(data, count)))
        throw Kv3Error(rawPrinterMissing(printerName), ErrorKind::NotReady);
}

void PrintRawData(const QString& printerName, const QString& documentName, const uint8_t* data, int32_t count)
{
    PrintRawData(systemSpooler(), printerName, documentName, data, count);
}

} // namespace kv3
