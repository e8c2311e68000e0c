// SPDX-License-Identifier: GPL-3.0-or-later
// Retention on the line's server: months of runs moved out of the live tables into the
// schema "archive" (each month's three tables detached whole, nothing copied or
// deleted), and moved back when they are asked for again. What the records window, the
// exports, the board and the views read is the live months; an archived month is kept
// as it was, to be read again after restoreMonth(), or by a program of the
// administrator's (archive.runs_y2026m01, archive.steps_y2026m01, ...).
#pragma once

#include "records/StoreError.h"

#include <QDate>
#include <QList>

namespace kv3 {

class LineConnection;

inline const QString kArchiveSchema = QStringLiteral("archive");

struct ArchivedMonth
{
    QDate month; // its first day
    qint64 runs = 0;

    bool operator==(const ArchivedMonth&) const = default;
};

// Moves every month that ended before the month of before (its first day) into the
// archive, in one transaction, oldest first. Runs of such months kept in the default
// table get their month first, so that no run older than the bound stays live. The
// months moved (none when none is that old).
StoreResult<QList<ArchivedMonth>> archiveMonths(LineConnection& connection, const QDate& before);

// Moves an archived month back among the live ones (with whatever arrived for it while it
// was archived, and any column the live tables got meanwhile, at its default); its runs
// are read, counted and exported again.
StoreResult<ArchivedMonth> restoreMonth(LineConnection& connection, const QDate& month);

// The archived months, oldest first.
StoreResult<QList<ArchivedMonth>> archivedMonths(LineConnection& connection);

} // namespace kv3
