// SPDX-License-Identifier: GPL-3.0-or-later
#include "SyncCommand.h"

#include "base/CommandOptions.h"
#include "line/LineConnection.h"
#include "line/Outbox.h"
#include "records/LoginName.h"
#include "records/RecordSettings.h"
#include "records/RecordStore.h"

#include <QDir>
#include <QIODevice>
#include <QSettings>

namespace station {

namespace {

void write(QIODevice& device, const QString& text)
{
    device.write(text.toUtf8());
}

QString runs(qint64 count)
{
    return count == 1 ? QStringLiteral("1 run") : QStringLiteral("%1 runs").arg(count);
}

qint64 total(const QList<kv3::HeldStation>& held)
{
    qint64 runs = 0;
    for (const kv3::HeldStation& from : held)
        runs += from.runs;
    return runs;
}

// Which runs are held back, why, and the two ways to bring them in.
void describeHeld(QIODevice& out, const QList<kv3::HeldStation>& held, const QString& station)
{
    for (const kv3::HeldStation& from : held)
        write(out, QStringLiteral("%1 held back: recorded as station \"%2\", and the server takes from this "
                                  "station only runs of \"%3\"\n")
                       .arg(runs(from.runs), from.station, station));
    const QString only = held.size() == 1 ? QString() : QStringLiteral(" [--from STATION]");
    write(out, QStringLiteral("To send them as runs of \"%1\": kv3-test sync --reassign%2\n"
                              "To keep them on this station only: kv3-test sync --set-aside%2\n")
                   .arg(station, only));
}

kv3::CommandOptions syncOptions(SyncArguments& arguments)
{
    const auto change = [&arguments](kv3::HeldChange change) {
        return [&arguments, change](const QString&) {
            if (arguments.change && *arguments.change != change)
                return QStringLiteral("--reassign and --set-aside go apart");
            arguments.change = change;
            return QString();
        };
    };
    return kv3::CommandOptions({
        {QStringLiteral("--status"), {}, {}, kv3::takeSwitch(arguments.statusOnly)},
        {QStringLiteral("--reassign"), {}, {}, change(kv3::HeldChange::Reassign)},
        {QStringLiteral("--set-aside"), {}, {}, change(kv3::HeldChange::SetAside)},
        {QStringLiteral("--from"), QStringLiteral("STATION"), {}, kv3::takeValue(arguments.from)},
        {QStringLiteral("--db"), QStringLiteral("PATH"), {}, kv3::takeValue(arguments.database)},
        {QStringLiteral("--server"), QStringLiteral("URI"), {}, kv3::takeValue(arguments.server)},
    });
}

} // namespace

QString syncUsage()
{
    SyncArguments arguments;
    return QStringLiteral("Usage: kv3-test sync ") + syncOptions(arguments).synopsis(0, 200) + u'\n';
}

std::variant<SyncArguments, UsageError> parseSyncArguments(const QStringList& words)
{
    SyncArguments arguments;
    const kv3::OptionsRead read = syncOptions(arguments).read(words);
    if (const auto* problem = std::get_if<QString>(&read))
        return UsageError{*problem};
    if (const QStringList& rest = std::get<QStringList>(read); !rest.isEmpty())
        return UsageError{QStringLiteral("unknown argument %1").arg(rest.first())};
    if (arguments.statusOnly && arguments.change)
        return UsageError{QStringLiteral("--status changes nothing: leave out %1")
                              .arg(*arguments.change == kv3::HeldChange::Reassign
                                       ? QStringLiteral("--reassign")
                                       : QStringLiteral("--set-aside"))};
    if (!arguments.from.isEmpty() && !arguments.change)
        return UsageError{QStringLiteral("--from goes with --reassign or --set-aside")};
    return arguments;
}

int runSync(const SyncArguments& arguments, QIODevice& out, QIODevice& err)
{
    const QString uri =
        arguments.server.isEmpty() ? kv3::recordSettings(QSettings()).server : arguments.server;
    if (uri.isEmpty()) {
        write(err, QStringLiteral("kv3-test: no line server is set (the setting %1, or --server URI)\n")
                       .arg(kv3::kServerKey));
        return 2;
    }
    const auto address = kv3::parseLineAddress(uri);
    if (!address) {
        write(err, QStringLiteral("kv3-test: %1\n").arg(address.error().message));
        return 2;
    }
    auto store = kv3::RecordStore::open(databaseToRead(arguments.database), kv3::RecordStore::Access::Write);
    if (!store) {
        write(err, QStringLiteral("kv3-test: %1\n").arg(store.error().message));
        return 2;
    }
    // The server takes from a station only the runs of the name it logs in as.
    const QString station = address->userName();
    if (arguments.change) {
        const bool reassign = *arguments.change == kv3::HeldChange::Reassign;
        const auto held = kv3::heldRuns(*store.value(), station);
        if (!held) {
            write(err, QStringLiteral("kv3-test: %1\n").arg(held.error().message));
            return 2;
        }
        const auto changed =
            kv3::changeHeldRuns(*store.value(), *arguments.change, station, arguments.from, kv3::loginName());
        if (!changed) {
            write(err, QStringLiteral("kv3-test: %1\n").arg(changed.error().message));
            return 2;
        }
        for (const kv3::HeldStation& from : held.value()) {
            if (!arguments.from.isEmpty() && from.station != arguments.from)
                continue;
            write(out, reassign ? QStringLiteral("Re-assigned %1 of \"%2\" to \"%3\"\n")
                                      .arg(runs(from.runs), from.station, station)
                                : QStringLiteral("Set aside %1 of \"%2\": kept here, never sent\n")
                                      .arg(runs(from.runs), from.station));
        }
        if (changed.value() == 0)
            write(out, arguments.from.isEmpty()
                           ? QStringLiteral("No runs are held back\n")
                           : QStringLiteral("No runs of \"%1\" are held back\n").arg(arguments.from));
        else
            write(out, QStringLiteral("Recorded in %1 (table station_changes)\n")
                           .arg(QDir::toNativeSeparators(store.value()->path())));
    }
    const auto backlog = kv3::backlogSize(*store.value());
    if (!backlog) {
        write(err, QStringLiteral("kv3-test: %1\n").arg(backlog.error().message));
        return 2;
    }
    const auto held = kv3::heldRuns(*store.value(), station);
    if (!held) {
        write(err, QStringLiteral("kv3-test: %1\n").arg(held.error().message));
        return 2;
    }
    const qint64 heldBack = total(held.value());
    if (arguments.statusOnly) {
        write(out, QStringLiteral("%1 not yet on the server %2\n").arg(runs(backlog.value()), uri));
        if (heldBack > 0)
            describeHeld(out, held.value(), station);
        const auto setAside = kv3::setAsideRuns(*store.value());
        if (!setAside) {
            write(err, QStringLiteral("kv3-test: %1\n").arg(setAside.error().message));
            return 2;
        }
        if (setAside.value() > 0)
            write(out, QStringLiteral("%1 set aside: kept on this station, never sent\n")
                           .arg(runs(setAside.value())));
        return 0;
    }

    qint64 sent = 0;
    kv3::StoreStatus fault;
    auto server = kv3::LineConnection::open(address.value());
    if (!server) {
        fault = server.error();
    } else {
        constexpr int kBatch = 500;
        for (;;) {
            const auto batch = kv3::forwardBatch(*store.value(), *server.value(), kBatch);
            if (!batch) {
                fault = batch.error();
                break;
            }
            if (batch.value() == 0)
                break;
            sent += batch.value();
        }
    }
    if (!fault && heldBack == 0) {
        write(out, QStringLiteral("Sent %1 to the server %2; none are left\n").arg(runs(sent), uri));
        return 0;
    }
    if (!fault) {
        write(
            out,
            QStringLiteral("Sent %1 to the server %2; %3 held back\n").arg(runs(sent), uri, runs(heldBack)));
        describeHeld(out, held.value(), station);
        return 1;
    }
    const auto left = kv3::backlogSize(*store.value());
    write(out, QStringLiteral("Sent %1 to the server %2; %3 left\n")
                   .arg(runs(sent), uri, left ? runs(left.value()) : QStringLiteral("some are")));
    write(err, QStringLiteral("kv3-test: %1\n").arg(fault->message));
    return 2;
}

} // namespace station
