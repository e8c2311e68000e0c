// SPDX-License-Identifier: GPL-3.0-or-later
#include "UnitPage.h"

#include "SessionRecords.h"
#include "ShownText.h"

#include <QJsonArray>

namespace board {

kv3::StoreResult<QJsonObject> unitPage(kv3::LineConnection& connection, const QString& serial,
                                       Language language)
{
    SessionRecords records(connection);
    kv3::RunFilter filter;
    filter.serial = serial;
    filter.limit = kUnitPageRuns + 1; // one more says that there are more
    QJsonArray runs;
    bool more = false;
    if (auto error = records.forEachRun(filter, kv3::RunOrder::NewestFirst, [&](const kv3::TestRun& run) {
            if (runs.size() == kUnitPageRuns) {
                more = true;
                return false;
            }
            runs.append(shownRunJson(run, language));
            return true;
        }))
        return *error;
    return QJsonObject{
        {QStringLiteral("serial"), serial}, {QStringLiteral("runs"), runs}, {QStringLiteral("more"), more}};
}

} // namespace board
