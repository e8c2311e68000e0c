// SPDX-License-Identifier: GPL-3.0-or-later
// Texts a record keeps in English and a window shows translated: the reasons a
// measurement failed its limit, and why a test profile was refused. Each text's
// template is written once, in the table of RecordedText.cpp; the record holds the
// English (the same whichever program made it), a window translates it with
// QCoreApplication::translate("RecordedText", template), now or when it reads the
// record back (shownText).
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

namespace limitReason {
RecordedText rfidCard(const QString& expected, const QString& read);
RecordedText rfidNumber(const QString& expected, const QString& read);
RecordedText track(int track, const QString& expected, const QString& read); // track 1..3
RecordedText trackPattern(int track, const QString& pattern, const QString& read);
RecordedText keyPrefix(const QString& prefix, const QString& read);
RecordedText rfidReply(const QString& ms, const QString& limitMs);
RecordedText stripeReply(const QString& ms, const QString& limitMs);
RecordedText ibuttonReply(const QString& ms, const QString& limitMs);
} // namespace limitReason

// The templates of the limit reasons, for a window that translates a stored reason.
const QList<const char*>& limitReasonTemplates();

// A stored reason as the window shows it: each of its parts (joined by "; ") that one of
// the limit reasons' templates made, after a step's name or not ("rfid: "), is
// translated with its values; any other part is left as it is.
QString shownText(const QString& recorded);

} // namespace kv3
