// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Spooler.h"

#include <QString>
#include <cstdint>

namespace kv3 {

inline const QString kRawPrinterName = QStringLiteral("Norim Printer");
inline const QString kRawDocumentName = QStringLiteral(" ");
inline const QString kRawPrinterMissing = QStringLiteral("没有发现 Norim Printer !");
// The settings key of the raw printer's queue, for a station with a printer per
// fixture; absent or empty: kRawPrinterName.
inline const QString kRawPrinterKey = QStringLiteral("station/printer");

// The printer the drawer and cut commands go to: kRawPrinterName unless the station
// named another queue (its setting, or the runner's --printer).
QString rawPrinterName();
// Empty: back to kRawPrinterName. Set at start-up, on the main thread.
void setRawPrinterName(const QString& name);

// What is said when the printer does not take a document: kRawPrinterMissing, the text
// the operator knows, for "Norim Printer"; a station's own queue is named as asked for,
// so that a fixture whose queue is missing says which.
QString rawPrinterMissing(const QString& printerName);

// Hands count bytes to the named printer as one raw document, unaltered. Throws
// Kv3Error(rawPrinterMissing(printerName), NotReady) when the spooler does not take the
// document (Spooler.h), and when count is negative, without asking the spooler.
void PrintRawData(Spooler& spooler, const QString& printerName, const QString& documentName,
                  const uint8_t* data, int32_t count);

// The same on the process's spooler (the platform's unless a test replaced it).
void PrintRawData(const QString& printerName, const QString& documentName, const uint8_t* data,
                  int32_t count);

Spooler& systemSpooler();
// For tests: replaces the process's spooler; nullptr restores the platform's.
void setSystemSpooler(Spooler* spooler);

} // namespace kv3
