// SPDX-License-Identifier: GPL-3.0-or-later
// Runs for the export tests, written to a database of their own, with the texts a
// station may meet: quotes, SQL, XML and CSV specials, line breaks, Chinese, emoji,
// control characters and very long texts.
#pragma once

#include "RecordSamples.h"
#include "records/RecordExport.h"

// Texts that go into a record and come out of every export as they are.
extern const QStringList kLiteralTexts;
// Texts only a device gives (a track's data): line breaks and control characters.
extern const QString kMultiLine;
extern const QString kControl;
extern const QString kLong;

class RecordExport : public ::testing::Test
{
protected:
    void SetUp() override;
    // Exports every run in the format to a file of the test's folder; its path.
    QString exportTo(kv3::ExportFormat format);

    samples::Folder folder;
    std::unique_ptr<kv3::RecordStore> store;
    QList<kv3::TestRun> runs;
};
