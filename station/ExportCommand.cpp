#include "ExportCommand.h"

#include "ResultOutput.h"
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

} // namespace

QString exportUsage()
{
    return QStringLiteral("Usage: kv3-test export --format %1 [--serial SN] [--since DATE] "
                          "[--until DATE] [--db PATH] [-o FILE]\n")
        .arg(kv3::exportFormatNames().join(u'|'));
}

std::variant<ExportArguments, UsageError> parseExportArguments(const QStringList& words)
{
    ExportArguments arguments;
    bool haveFormat = false;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        const bool takesValue = word == QStringLiteral("--format") || word == QStringLiteral("--serial") ||
                                word == QStringLiteral("--since") || word == QStringLiteral("--until") ||
                                word == QStringLiteral("--db") || word == QStringLiteral("-o");
        if (!takesValue)
            return UsageError{QStringLiteral("unknown argument %1").arg(word)};
        if (++i == words.size())
            return UsageError{QStringLiteral("%1 needs a value").arg(word)};
        const QString& value = words[i];
        if (word == QStringLiteral("--format")) {
            const auto format = kv3::exportFormatFromName(value);
            if (!format)
                return UsageError{QStringLiteral("--format is one of %1, not \"%2\"")
                                      .arg(kv3::exportFormatNames().join(QStringLiteral(", ")), value)};
            arguments.format = *format;
            haveFormat = true;
        } else if (word == QStringLiteral("--serial")) {
            arguments.serial = value;
        } else if (word == QStringLiteral("--since") || word == QStringLiteral("--until")) {
            const auto date = dateOf(value);
            if (!date)
                return UsageError{
                    QStringLiteral("%1 takes a date such as 2026-12-15, not \"%2\"").arg(word, value)};
            (word == QStringLiteral("--since") ? arguments.since : arguments.until) = date;
        } else if (word == QStringLiteral("--db")) {
            arguments.database = value;
        } else {
            arguments.output = value;
        }
    }
    if (!haveFormat)
        return UsageError{QStringLiteral("export needs --format")};
    if (arguments.since && arguments.until && *arguments.since > *arguments.until)
        return UsageError{QStringLiteral("--since is after --until")};
    return arguments;
}

int runExport(const ExportArguments& arguments, QIODevice& out, QIODevice& err)
{
    auto store = kv3::RecordStore::open(databaseToRead(arguments.database), kv3::RecordStore::Access::Read);
    if (!store) {
        fail(err, store.error().message);
        return 2;
    }
    kv3::RunFilter filter;
    filter.serial = arguments.serial;
    filter.since = arguments.since;
    filter.until = arguments.until;

    const kv3::RunWalk runs = kv3::storedRuns(*store.value(), filter);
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
