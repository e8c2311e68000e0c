// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArchiveCommand.h"

#include "line/LineConnection.h"
#include "line/ServerArchive.h"

#include <QDateTime>
#include <QIODevice>

namespace station {

namespace {

// The longest retention the command takes: a hundred years of months.
constexpr int kMostMonths = 1200;

QString monthName(const QDate& month)
{
    return month.toString(QStringLiteral("yyyy-MM"));
}

std::optional<QDate> parseMonth(const QString& text)
{
    const QDate month = QDate::fromString(text, QStringLiteral("yyyy-MM"));
    if (!month.isValid() || text.size() != 7)
        return std::nullopt;
    return month;
}

QString runsText(qint64 runs)
{
    return runs == 1 ? QStringLiteral("1 run") : QStringLiteral("%1 runs").arg(runs);
}

} // namespace

QString archiveUsage()
{
    return QStringLiteral("Usage: kv3-test server-archive URI --older-than MONTHS | --before YYYY-MM | "
                          "--restore YYYY-MM | --list\n");
}

std::variant<ArchiveArguments, UsageError> parseArchiveArguments(const QStringList& words, const QDate& today)
{
    const UsageError usage{QStringLiteral(
        "server-archive needs the server's URI and one of --older-than MONTHS, --before YYYY-MM, "
        "--restore YYYY-MM or --list")};
    if (words.isEmpty() || words[0].startsWith(QStringLiteral("--")))
        return usage;
    ArchiveArguments arguments;
    arguments.uri = words[0];
    if (words.size() == 2 && words[1] == QStringLiteral("--list"))
        return arguments;
    if (words.size() != 3)
        return usage;
    const QString& option = words[1];
    const QString& value = words[2];
    if (option == QStringLiteral("--older-than")) {
        bool ok = false;
        const int months = value.toInt(&ok);
        if (!ok || months < 0 || months > kMostMonths)
            return UsageError{QStringLiteral("--older-than takes a number of months from 0 to %1, not \"%2\"")
                                  .arg(kMostMonths)
                                  .arg(value)};
        arguments.action = ArchiveArguments::Action::Archive;
        arguments.month = QDate(today.year(), today.month(), 1).addMonths(-months);
        return arguments;
    }
    if (option != QStringLiteral("--before") && option != QStringLiteral("--restore"))
        return usage;
    const std::optional<QDate> month = parseMonth(value);
    if (!month)
        return UsageError{QStringLiteral("%1 takes a month as YYYY-MM, not \"%2\"").arg(option, value)};
    arguments.action = option == QStringLiteral("--before") ? ArchiveArguments::Action::Archive
                                                            : ArchiveArguments::Action::Restore;
    arguments.month = *month;
    return arguments;
}

std::variant<ArchiveArguments, UsageError> parseArchiveArguments(const QStringList& words)
{
    return parseArchiveArguments(words, QDateTime::currentDateTimeUtc().date());
}

int runArchive(const ArchiveArguments& arguments, QIODevice& out, QIODevice& err)
{
    const auto fail = [&](const QString& message) {
        err.write(QStringLiteral("kv3-test: %1\n").arg(message).toUtf8());
        return 2;
    };
    const auto address = kv3::parseLineAddress(arguments.uri);
    if (!address)
        return fail(address.error().message);
    auto connection = kv3::LineConnection::open(address.value());
    if (!connection)
        return fail(connection.error().message);
    kv3::LineConnection& server = *connection.value();
    const QString where = server.address().where();
    QString text;
    switch (arguments.action) {
    case ArchiveArguments::Action::Archive: {
        const auto moved = kv3::archiveMonths(server, arguments.month);
        if (!moved)
            return fail(moved.error().message);
        if (moved->isEmpty())
            text = QStringLiteral("No month before %1 is live on %2; nothing was archived.\n")
                       .arg(monthName(arguments.month), where);
        for (const kv3::ArchivedMonth& month : moved.value())
            text +=
                QStringLiteral("Archived %1 (%2) on %3: archive.runs_y%4 and its steps and measurements\n")
                    .arg(monthName(month.month), runsText(month.runs), where,
                         month.month.toString(QStringLiteral("yyyy'm'MM")));
        break;
    }
    case ArchiveArguments::Action::Restore: {
        const auto restored = kv3::restoreMonth(server, arguments.month);
        if (!restored)
            return fail(restored.error().message);
        text = QStringLiteral("Restored %1 on %2: %3 live again\n")
                   .arg(monthName(restored->month), where, runsText(restored->runs));
        break;
    }
    case ArchiveArguments::Action::List: {
        const auto months = kv3::archivedMonths(server);
        if (!months)
            return fail(months.error().message);
        if (months->isEmpty())
            text = QStringLiteral("No month is archived on %1\n").arg(where);
        for (const kv3::ArchivedMonth& month : months.value())
            text += QStringLiteral("%1  %2\n").arg(monthName(month.month), runsText(month.runs));
        break;
    }
    }
    if (out.write(text.toUtf8()) < 0)
        return fail(QStringLiteral("cannot write the output: %1").arg(out.errorString()));
    return 0;
}

} // namespace station
