// SPDX-License-Identifier: GPL-3.0-or-later
// The texts a record holds are English and the same whichever program wrote them (the
// window or the runner): names of tests, steps and measurements, and the reasons built
// from a fixed set of templates. The records window shows them translated; these turn
// a recorded text into the shown one, and build the recorded English from a template.
#pragma once

#include <QString>
#include <QStringList>

namespace kv3 {

// The context the templates are translated in.
inline constexpr char kRecordedTextContext[] = "RecordedText";

// A reason's template, marked for translation where it is defined (QT_TRANSLATE_NOOP
// in the "RecordedText" context), with %1, %2 ... where its values go.
struct ReasonTemplate
{
    const char* text;

    // The recorded English, with the values in place.
    QString recorded(const QStringList& values = {}) const;
    // The same in the language the program shows.
    QString shown(const QStringList& values = {}) const;
};

// Every template a recorded reason is built from.
const QList<ReasonTemplate>& reasonTemplates();

// The shown form of a recorded test or step name, and of a measurement's; a name it
// does not know stays as it is.
QString shownStepName(const QString& recorded);
QString shownMeasurementName(const QString& recorded);
// The shown form of a recorded reason: each part of a reason joined with "; ", with or
// without its step's name before it, is translated where it matches a template; other
// text (an error's own message) stays as it is.
QString shownReason(const QString& recorded);

namespace reason {
extern const ReasonTemplate kNoCardFound;   // the reader said it found no card
extern const ReasonTemplate kNoCardRead;    // no reply read a card
extern const ReasonTemplate kTracksNotRead; // %1: the track numbers
extern const ReasonTemplate kNoReply;
extern const ReasonTemplate kStoppedByOperator;
extern const ReasonTemplate kInterrupted;
} // namespace reason

} // namespace kv3
