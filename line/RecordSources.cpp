// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordSources.h"

#include "ServerRecords.h"

namespace kv3 {

bool isServerUri(const QString& where)
{
    return where.startsWith(QStringLiteral("postgresql://")) ||
           where.startsWith(QStringLiteral("postgres://"));
}

StoreResult<std::unique_ptr<RecordSource>> openRecordSource(const QString& where)
{
    if (!isServerUri(where))
        return openRecordFile(where);
    auto server = ServerRecords::open(where);
    if (!server)
        return server.error();
    return std::unique_ptr<RecordSource>(std::move(server.value()));
}

} // namespace kv3
