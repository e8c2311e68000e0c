// SPDX-License-Identifier: GPL-3.0-or-later
// One export format: the file's head, one run at a time, the file's end. Each format's
// writer is in a file of its own; RecordExport.cpp chooses among them.
#pragma once

#include "Record.h"

#include <QString>
#include <memory>

class QIODevice;

namespace kv3 {

enum class ExportFormat;

class RunExporter
{
public:
    virtual ~RunExporter() = default;
    virtual void begin() = 0;
    virtual void write(const TestRun& run) = 0;
    virtual void end() = 0;
    // A write to the device failed.
    virtual bool failed() const = 0;
    // A fault of the format's own writer (not of the device), in the operator's words;
    // empty when there is none.
    virtual QString fault() const { return {}; }
};

std::unique_ptr<RunExporter> makeJunitExporter(QIODevice& out);
std::unique_ptr<RunExporter> makeCsvExporter(QIODevice& out);
std::unique_ptr<RunExporter> makeJsonLinesExporter(QIODevice& out);
std::unique_ptr<RunExporter> makeXlsxExporter(QIODevice& out);

} // namespace kv3
