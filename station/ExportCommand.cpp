// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportCommand.h"

#include "ResultOutput.h"
#include "base/CommandOptions.h"
#include "records/RecordStore.h"

#include <QDir>

namespace station {

namespace {

std::optional<QDate> dateOf(const QString& text)
{
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

void fail(QIODevice& err, const QString& message)
{
    err.write(QStringLiteral("kv3-test: %1\n").arg(message).toUtf8());
}

// haveFormat: --format was given.
kv3::CommandOptions exportOptions(ExportArguments& arguments, bool& haveFormat)
{
    const auto date = [](const QString& option, std::optional<QDate>& into) {
        return [option, &into](const QString& value) {
            into = dateOf(value);
            return into ? QString()
                        : QStringLiteral("%1 takes a date such as 2026-12-15, not \"%2\"").arg(option, value);
        };
    };
    return kv3::CommandOptions({
        {QStringLiteral("--format"),
         kv3::exportFormatNames().join(u'|'),
         {},
         [&](const QString& value) {
             const auto format = kv3::exportFormatFromName(value);
             if (!format)
                 return QStringLiteral("--format is one of %1, not \"%2\"")
                     .arg(kv3::exportFormatNames().join(QStringLiteral(", ")), value);
             arguments.format = *format;
             haveFormat = true;
             return QString();
         }},
        {QStringLiteral("--serial"), QStringLiteral("SN"), {}, kv3::takeValue(arguments.serial)},
        {QStringLiteral("--since"),
         QStringLiteral("DATE"),
         {},
         date(QStringLiteral("--since"), arguments.since)},
        {QStringLiteral("--until"),
         QStringLiteral("DATE"),
         {},
         date(QStringLiteral("--until"), arguments.until)},
        {QStringLiteral("--line"), QStringLiteral("NAME"), {}, kv3::takeValue(arguments.line)},
        {QStringLiteral("--db"), QStringLiteral("PATH|URI"), {}, kv3::takeValue(arguments.database)},
        {QStringLiteral("-o"), QStringLiteral("FILE"), {}, kv3::takeValue(arguments.output)},
    });
}

} // namespace

QString exportUsage()
{
    ExportArguments arguments;
    bool haveFormat = false;
    // --format is not optional: its brackets go.
    QString synopsis = exportOptions(arguments, haveFormat).synopsis(0, 200);
    synopsis.remove(0, 1).remove(synopsis.indexOf(u']'), 1);
    return QStringLiteral("Usage: kv3-test export ") + synopsis + u'\n';
}

std::variant<ExportArguments, UsageError> parseExportArguments(const QStringList& words)
{
    ExportArguments arguments;
    bool haveFormat = false;
    const kv3::OptionsRead read = exportOptions(arguments, haveFormat).read(words);
    if (const auto* problem = std::get_if<QString>(&read))
        return UsageError{*problem};
    if (const QStringList& rest = std::get<QStringList>(read); !rest.isEmpty())
        return UsageError{QStringLiteral("unknown argument %1").arg(rest.first())};
    if (!haveFormat)
        return UsageError{QStringLiteral("export needs --format")};
    if (arguments.since && arguments.until && *arguments.since > *arguments.until)
        return UsageError{QStringLiteral("--since is after --until")};
    return arguments;
}

int runExport(const ExportArguments& arguments, QIODevice& out, QIODevice& err)
{
    const auto source = openRunsToRead(databaseToRead(arguments.database), arguments.line, err);
    if (!source)
        return 2;
    kv3::RunFilter filter;
    filter.serial = arguments.serial;
    filter.line = arguments.line;
    filter.since = arguments.since;
    filter.until = arguments.until;

    const kv3::RunWalk runs = [&](const kv3::RunVisitor& visit) {
        return source->forEachRun(filter, kv3::RunOrder::OldestFirst, visit);
    };
    if (arguments.output.isEmpty())
        binaryStandardOutput();
    const kv3::StoreStatus fault = arguments.output.isEmpty()
                                       ? kv3::exportRuns(runs, arguments.format, out)
                                       : kv3::exportRunsToFile(runs, arguments.format, arguments.output);
    if (fault) {
        fail(err, fault->message);
        return 2;
    }
    return 0;
}

} // namespace station
