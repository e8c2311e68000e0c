// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordExport.h"

#include "CheckedOutput.h"
#include "RecordStore.h"
#include "RunExporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>

namespace kv3 {

namespace {

struct FormatName
{
    ExportFormat format;
    const char* name;
    const char* suffix;
};

constexpr FormatName kFormats[] = {
    {ExportFormat::Junit, "junit", "xml"},
    {ExportFormat::Csv, "csv", "csv"},
    {ExportFormat::JsonLines, "jsonl", "jsonl"},
    {ExportFormat::Xlsx, "xlsx", "xlsx"},
};

const FormatName& entry(ExportFormat format)
{
    for (const FormatName& f : kFormats) {
        if (f.format == format)
            return f;
    }
    return kFormats[0];
}

} // namespace

std::optional<ExportFormat> exportFormatFromName(QStringView name)
{
    for (const FormatName& f : kFormats) {
        if (name == QLatin1StringView(f.name))
            return f.format;
    }
    return std::nullopt;
}

QStringList exportFormatNames()
{
    QStringList names;
    for (const FormatName& f : kFormats)
        names += QString::fromLatin1(f.name);
    return names;
}

QString exportSuffix(ExportFormat format)
{
    return QString::fromLatin1(entry(format).suffix);
}

RunWalk storedRuns(RecordStore& store, const RunFilter& filter)
{
    return [&store, filter](const RunVisitor& visit) {
        return store.forEachRun(filter, RunOrder::OldestFirst, visit);
    };
}

StoreStatus exportRuns(RecordStore& store, const RunFilter& filter, ExportFormat format, QIODevice& out)
{
    return exportRuns(storedRuns(store, filter), format, out);
}

StoreStatus exportRuns(const RunWalk& walk, ExportFormat format, QIODevice& out)
{
    CheckedOutput checked(out);
    std::unique_ptr<RunExporter> exporter;
    switch (format) {
    case ExportFormat::Junit:
        exporter = makeJunitExporter(checked);
        break;
    case ExportFormat::Csv:
        exporter = makeCsvExporter(checked);
        break;
    case ExportFormat::JsonLines:
        exporter = makeJsonLinesExporter(checked);
        break;
    case ExportFormat::Xlsx:
        exporter = makeXlsxExporter(checked);
        break;
    }
    exporter->begin();
    StoreStatus error = walk([&](const TestRun& run) {
        exporter->write(run);
        return !exporter->failed();
    });
    if (error)
        return error;
    exporter->end();
    const bool written = checked.finish();
    if (!exporter->fault().isEmpty() || !written) {
        auto* file = qobject_cast<QFileDevice*>(&out);
        const QString where =
            file ? QStringLiteral(" \"%1\"").arg(QDir::toNativeSeparators(file->fileName())) : QString();
        return StoreError{
            StoreError::Kind::Other,
            QCoreApplication::translate("records", "Cannot write the export%1: %2")
                .arg(where, exporter->fault().isEmpty() ? checked.reason() : exporter->fault())};
    }
    return std::nullopt;
}

StoreStatus exportRunsToFile(const RunWalk& walk, ExportFormat format, const QString& path)
{
    auto cannotWrite = [&](const QString& why) {
        return StoreError{StoreError::Kind::Other,
                          QCoreApplication::translate("records", "Cannot write \"%1\": %2")
                              .arg(QDir::toNativeSeparators(path), why)};
    };
    if (const QFileInfo there(path); there.exists() && !there.isFile()) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return cannotWrite(file.errorString());
        return exportRuns(walk, format, file);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return cannotWrite(file.errorString());
    if (StoreStatus fault = exportRuns(walk, format, file))
        return fault;
    if (!file.commit())
        return cannotWrite(file.errorString());
    return std::nullopt;
}

} // namespace kv3
