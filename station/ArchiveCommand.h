// SPDX-License-Identifier: GPL-3.0-or-later
// kv3-test server-archive, the administrator's command for the line server's old
// months (Commands.h):
//   server-archive URI --older-than MONTHS  archives the months before the last MONTHS
//                                           (the current month is always kept live)
//   server-archive URI --before YYYY-MM     archives the months before that one
//   server-archive URI --restore YYYY-MM    brings an archived month back
//   server-archive URI --list               the archived months and their runs
#pragma once

#include "HistoryCommand.h"

#include <QDate>

namespace station {

struct ArchiveArguments
{
    enum class Action
    {
        Archive,
        Restore,
        List,
    };
    QString uri;
    Action action = Action::List;
    QDate month; // archive: the first month kept; restore: the month
};

// today is the day the months are counted back from (UTC's, in the command).
std::variant<ArchiveArguments, UsageError> parseArchiveArguments(const QStringList& words,
                                                                 const QDate& today);
std::variant<ArchiveArguments, UsageError> parseArchiveArguments(const QStringList& words);
QString archiveUsage();

// Exit status 0 when done, 2 on a fault (printed on err).
int runArchive(const ArchiveArguments& arguments, QIODevice& out, QIODevice& err);

} // namespace station
