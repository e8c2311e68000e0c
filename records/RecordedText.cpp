// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordedText.h"

#include "TestCatalog.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace kv3 {

namespace {

constexpr const char* kContext = "RecordedText";

// The one table of the reasons' templates.
const char* const kNoCardFound = QT_TRANSLATE_NOOP("RecordedText", "the reader found no card");
const char* const kNoCardRead = QT_TRANSLATE_NOOP("RecordedText", "no card read");
const char* const kTracksNotRead = QT_TRANSLATE_NOOP("RecordedText", "track %1 not read");
const char* const kNoReply = QT_TRANSLATE_NOOP("RecordedText", "no reply");
const char* const kStoppedByOperator = QT_TRANSLATE_NOOP("RecordedText", "stopped by the operator");
const char* const kInterrupted = QT_TRANSLATE_NOOP("RecordedText", "interrupted");

// %1 ... %9 replaced in one pass, so that a value holding "%2" stays as it is.
QString filledIn(const QString& text, const QStringList& values)
{
    static const QRegularExpression placeholder(QStringLiteral("%([1-9])"));
    QString filled;
    qsizetype from = 0;
    for (auto match = placeholder.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        filled += QStringView(text).mid(from, found.capturedStart() - from);
        const int index = found.captured(1).toInt() - 1;
        filled += index < values.size() ? values[index] : found.captured();
        from = found.capturedEnd();
    }
    return filled + text.mid(from);
}

// A template as a pattern that takes its values back out of an English text, with the
// order of its placeholders.
struct Parser
{
    const char* source;
    QRegularExpression pattern;
    QList<int> order; // the placeholder number of each capture
};

const QList<Parser>& parsers()
{
    static const QList<Parser> all = [] {
        QList<Parser> list;
        static const QRegularExpression placeholder(QStringLiteral("%([1-9])"));
        for (const char* source : reasonTemplates()) {
            const QString text = QString::fromLatin1(source);
            // Anchored where the part begins (AnchorAtOffsetMatchOption), after the step's
            // name where a run's reason names it ("rfid: "); a value may hold "; " itself,
            // so a part ends where the rest still reads as parts.
            QString pattern = QStringLiteral("(?:([a-z]+): )?");
            QList<int> order;
            qsizetype at = 0;
            for (auto it = placeholder.globalMatch(text); it.hasNext();) {
                const auto match = it.next();
                pattern += QRegularExpression::escape(text.mid(at, match.capturedStart() - at));
                pattern += QStringLiteral("(.*?)");
                order += match.captured(1).toInt();
                at = match.capturedEnd();
            }
            pattern += QRegularExpression::escape(text.mid(at)) + QStringLiteral("(?=; |\\z)");
            list.append(
                {source, QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption), order});
        }
        return list;
    }();
    return all;
}

QString shownStep(const QString& step)
{
    return shownStepName(step) + QCoreApplication::translate("RecordedText", ": ");
}

} // namespace

QString RecordedText::english() const
{
    return filledIn(QString::fromLatin1(source), args);
}

QString RecordedText::shown() const
{
    return filledIn(QCoreApplication::translate(kContext, source), args);
}

namespace reason {
RecordedText noCardFound()
{
    return {kNoCardFound, {}};
}
RecordedText noCardRead()
{
    return {kNoCardRead, {}};
}
RecordedText tracksNotRead(const QString& tracks)
{
    return {kTracksNotRead, {tracks}};
}
RecordedText noReply()
{
    return {kNoReply, {}};
}
RecordedText stoppedByOperator()
{
    return {kStoppedByOperator, {}};
}
RecordedText interrupted()
{
    return {kInterrupted, {}};
}
} // namespace reason

const QList<const char*>& reasonTemplates()
{
    // The limits' reasons first: "track %1: expected ..." must be tried before the
    // shorter "track %1 not read" could take part of it.
    static const QList<const char*> all =
        limitReasonTemplates() + QList<const char*>{kNoCardFound, kNoCardRead,        kTracksNotRead,
                                                    kNoReply,     kStoppedByOperator, kInterrupted};
    return all;
}

QString shownStepName(const QString& recorded)
{
    const TestEntry* test = findTest(recorded);
    return test ? QCoreApplication::translate(kContext, test->shown) : recorded;
}

QString shownMeasurementName(const QString& recorded)
{
    const Reading* reading = findReading(recorded);
    return reading ? QCoreApplication::translate("RecordedMeasurement", reading->shown) : recorded;
}

QString shownReason(const QString& recorded)
{
    static const QString separator = QStringLiteral("; ");
    QString shown;
    qsizetype at = 0;
    while (at < recorded.size()) {
        if (at > 0)
            shown += QCoreApplication::translate("RecordedText", "; ");
        bool matched = false;
        for (const Parser& parser : parsers()) {
            const auto match = parser.pattern.match(recorded, at, QRegularExpression::NormalMatch,
                                                    QRegularExpression::AnchorAtOffsetMatchOption);
            // A name before the colon that is no step's is part of another text.
            if (!match.hasMatch() || (match.hasCaptured(1) && !findTest(match.captured(1))))
                continue;
            QStringList args(parser.order.size());
            for (qsizetype i = 0; i < parser.order.size(); ++i)
                args[parser.order[i] - 1] = match.captured(int(i + 2));
            if (match.hasCaptured(1))
                shown += shownStep(match.captured(1));
            shown += RecordedText{parser.source, args}.shown();
            at = match.capturedEnd();
            matched = true;
            break;
        }
        if (!matched) {
            const qsizetype end = recorded.indexOf(separator, at);
            QString part = recorded.mid(at, end < 0 ? -1 : end - at);
            // "rfid: the cable came loose": the step's name is shown even where its
            // reason is an error's own text.
            const qsizetype colon = part.indexOf(QStringLiteral(": "));
            if (colon > 0 && findTest(part.left(colon)))
                part = shownStep(part.left(colon)) + part.mid(colon + 2);
            shown += part;
            at = end < 0 ? recorded.size() : end;
        }
        if (at < recorded.size())
            at += separator.size();
    }
    return shown;
}

} // namespace kv3
