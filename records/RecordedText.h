// SPDX-License-Identifier: GPL-3.0-or-later
// The texts a record holds are English and the same whichever program wrote them (the
// window or the runner): names of tests, steps and measurements, and reasons built from
// a fixed set of templates. A window shows them translated, now (RecordedText::shown)
// or when it reads the record back (shownReason, shownStepName, shownMeasurementName).
// Each template is written once, marked with QT_TRANSLATE_NOOP in the "RecordedText"
// context.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kv3 {

// One text: its template ("%1", "%2", ... for the values) and its values.
struct RecordedText
{
    const char* source = nullptr;
    QStringList args;

    // As a record keeps it, and as the command-line tools say it.
    QString english() const;
    // As the window shows it, in the installed translation.
    QString shown() const;
};

// Why a reader's step failed, before any limit is looked at.
namespace reason {
RecordedText noCardFound();                        // the reader said it found no card
RecordedText noCardRead();                         // no reply read a card
RecordedText tracksNotRead(const QString& tracks); // "1, 3"
RecordedText noReply();
RecordedText stoppedByOperator();
RecordedText interrupted();
} // namespace reason

// Every template a recorded reason is built from: the catalog's limits' reasons
// (TestCatalog.h), then those above.
const QList<const char*>& reasonTemplates();

// A stored reason as the window shows it: each of its parts (joined by "; ") that one of
// the templates made, after a step's name or not ("rfid: "), is translated with its
// values, and the step's name with it; any other part (an error's own message) is left
// as it is.
QString shownReason(const QString& recorded);

// The shown form of a recorded test or step name, and of a measurement's (by its name
// or its key, "reply" or "reply_ms"), from the catalog (TestCatalog.h); a name it does
// not know stays as it is.
QString shownStepName(const QString& recorded);
QString shownMeasurementName(const QString& recorded);

} // namespace kv3
