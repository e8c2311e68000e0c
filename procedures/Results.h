// SPDX-License-Identifier: GPL-3.0-or-later
// What a reader test leaves behind, as one value whatever the reader: its readings under
// the catalog's names, its own pass rule's verdict, the texts its labels show and its
// lines of the automatic test's log. Each reader's own result (the labels its page
// shows, reply by reply) lives beside its procedure and gives this value (reading()).
#pragma once

#include "records/Record.h"
#include "records/RecordedText.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace kv3 {

// A result label before a reply has set it.
inline const QString kNoResult = QStringLiteral("XXXXXXXXXX");
inline const QString kFailResult = QStringLiteral("Fail");

struct ReaderResult
{
    QString test;                // its test's name in the catalog (TestCatalog.h)
    QList<Measurement> readings; // what it read, by the catalog's reading names, unjudged
    bool passed = false;         // by the reader's own rule, before any profile
    RecordedText failure;        // why it did not pass, when it did not
    // The reading it failed at first, where it is one ("track2"); empty: the step as a whole.
    QString failedAt;
    // The automatic test's log: a line per label, each after its name ("RFID卡号").
    QStringList logNames;
    QStringList labels;
    // The station runner's JSON fields of the result, under the keys scripts read.
    QJsonObject fields;

    // As every result gives it (RecordedTest.h reads a reader's result through it).
    const ReaderResult& reading() const { return *this; }
};

} // namespace kv3
