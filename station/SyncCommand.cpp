#include "SyncCommand.h"

#include "line/LineConnection.h"
#include "line/Outbox.h"
#include "records/RecordSettings.h"
#include "records/RecordStore.h"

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

} // namespace

QString syncUsage()
{
    return QStringLiteral("usage: kv3-test sync [--status] [--db PATH] [--server URI]\n");
}

std::variant<SyncArguments, UsageError> parseSyncArguments(const QStringList& words)
{
    SyncArguments arguments;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        if (word == QStringLiteral("--status")) {
            arguments.statusOnly = true;
        } else if (word == QStringLiteral("--db") || word == QStringLiteral("--server")) {
            if (++i == words.size())
                return UsageError{QStringLiteral("%1 needs a value").arg(word)};
            (word == QStringLiteral("--db") ? arguments.database : arguments.server) = words[i];
        } else {
            return UsageError{QStringLiteral("unknown argument %1").arg(word)};
        }
    }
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
    const auto backlog = kv3::backlogSize(*store.value());
    if (!backlog) {
        write(err, QStringLiteral("kv3-test: %1\n").arg(backlog.error().message));
        return 2;
    }
    if (arguments.statusOnly) {
        write(out, QStringLiteral("%1 not yet on the server %2\n").arg(runs(backlog.value()), uri));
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
    if (!fault) {
        write(out, QStringLiteral("Sent %1 to the server %2; none are left\n").arg(runs(sent), uri));
        return 0;
    }
    const auto left = kv3::backlogSize(*store.value());
    write(out, QStringLiteral("Sent %1 to the server %2; %3 left\n")
                   .arg(runs(sent), uri, left ? runs(left.value()) : QStringLiteral("some are")));
    write(err, QStringLiteral("kv3-test: %1\n").arg(fault->message));
    return 2;
}

} // namespace station
