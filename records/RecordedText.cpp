#include "RecordedText.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>

namespace kv3 {

namespace reason {
const ReasonTemplate kNoCardFound{QT_TRANSLATE_NOOP("RecordedText", "the reader found no card")};
const ReasonTemplate kNoCardRead{QT_TRANSLATE_NOOP("RecordedText", "no card read")};
const ReasonTemplate kTracksNotRead{QT_TRANSLATE_NOOP("RecordedText", "track %1 not read")};
const ReasonTemplate kNoReply{QT_TRANSLATE_NOOP("RecordedText", "no reply")};
const ReasonTemplate kStoppedByOperator{QT_TRANSLATE_NOOP("RecordedText", "stopped by the operator")};
const ReasonTemplate kInterrupted{QT_TRANSLATE_NOOP("RecordedText", "interrupted")};
} // namespace reason

namespace {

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

// A template as a pattern that matches its recorded English and captures its values.
QRegularExpression patternOf(const char* text)
{
    const QString source = QString::fromLatin1(text);
    static const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
    QString pattern = QStringLiteral("^");
    qsizetype from = 0;
    for (auto match = placeholder.globalMatch(source); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        pattern += QRegularExpression::escape(source.mid(from, found.capturedStart() - from));
        pattern += QStringLiteral("(.*?)");
        from = found.capturedEnd();
    }
    pattern += QRegularExpression::escape(source.mid(from)) + u'$';
    return QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption);
}

// The values of a recorded text in the template's order of %1, %2, ...
QStringList valuesOf(const char* text, const QRegularExpressionMatch& match)
{
    static const QRegularExpression placeholder(QStringLiteral("%([1-9])"));
    QStringList values(9);
    int captured = 1;
    for (auto found = placeholder.globalMatch(QString::fromLatin1(text)); found.hasNext(); ++captured)
        values[found.next().captured(1).toInt() - 1] = match.captured(captured);
    return values;
}

QString shownPart(const QString& part)
{
    struct Known
    {
        ReasonTemplate reason;
        QRegularExpression pattern;
    };
    static const QList<Known> known = [] {
        QList<Known> list;
        for (const ReasonTemplate& reason : reasonTemplates())
            list.append({reason, patternOf(reason.text)});
        return list;
    }();
    for (const Known& k : known) {
        if (const QRegularExpressionMatch match = k.pattern.match(part); match.hasMatch())
            return k.reason.shown(valuesOf(k.reason.text, match));
    }
    return part;
}

} // namespace

QString ReasonTemplate::recorded(const QStringList& values) const
{
    return filledIn(QString::fromLatin1(text), values);
}

QString ReasonTemplate::shown(const QStringList& values) const
{
    return filledIn(QCoreApplication::translate(kRecordedTextContext, text), values);
}

const QList<ReasonTemplate>& reasonTemplates()
{
    static const QList<ReasonTemplate> templates{
        reason::kNoCardFound, reason::kNoCardRead,        reason::kTracksNotRead,
        reason::kNoReply,     reason::kStoppedByOperator, reason::kInterrupted,
    };
    return templates;
}

namespace {

// Tests and steps.
const QHash<QString, const char*>& stepNames()
{
    static const QHash<QString, const char*> names{
        {QStringLiteral("rfid"), QT_TRANSLATE_NOOP("RecordedText", "rfid")},
        {QStringLiteral("card"), QT_TRANSLATE_NOOP("RecordedText", "card")},
        {QStringLiteral("ibutton"), QT_TRANSLATE_NOOP("RecordedText", "ibutton")},
        {QStringLiteral("display"), QT_TRANSLATE_NOOP("RecordedText", "display")},
        {QStringLiteral("drawer"), QT_TRANSLATE_NOOP("RecordedText", "drawer")},
        {QStringLiteral("cut"), QT_TRANSLATE_NOOP("RecordedText", "cut")},
        {QStringLiteral("picture"), QT_TRANSLATE_NOOP("RecordedText", "picture")},
        {QStringLiteral("auto"), QT_TRANSLATE_NOOP("RecordedText", "auto")},
    };
    return names;
}

// Measurements: some share a step's name ("card", the RFID card's bytes), so they are
// told apart by their own context.
const QHash<QString, const char*>& measurementNames()
{
    static const QHash<QString, const char*> names{
        {QStringLiteral("card"), QT_TRANSLATE_NOOP("RecordedMeasurement", "card")},
        {QStringLiteral("number"), QT_TRANSLATE_NOOP("RecordedMeasurement", "number")},
        {QStringLiteral("track1"), QT_TRANSLATE_NOOP("RecordedMeasurement", "track1")},
        {QStringLiteral("track2"), QT_TRANSLATE_NOOP("RecordedMeasurement", "track2")},
        {QStringLiteral("track3"), QT_TRANSLATE_NOOP("RecordedMeasurement", "track3")},
        {QStringLiteral("key"), QT_TRANSLATE_NOOP("RecordedMeasurement", "key")},
        {QStringLiteral("requests"), QT_TRANSLATE_NOOP("RecordedMeasurement", "requests")},
        {QStringLiteral("replies"), QT_TRANSLATE_NOOP("RecordedMeasurement", "replies")},
        {QStringLiteral("reply"), QT_TRANSLATE_NOOP("RecordedMeasurement", "reply")},
        {QStringLiteral("drawer"), QT_TRANSLATE_NOOP("RecordedMeasurement", "drawer")},
        {QStringLiteral("cut"), QT_TRANSLATE_NOOP("RecordedMeasurement", "cut")},
        {QStringLiteral("picture"), QT_TRANSLATE_NOOP("RecordedMeasurement", "picture")},
        {QStringLiteral("text"), QT_TRANSLATE_NOOP("RecordedMeasurement", "text")},
        {QStringLiteral("terminal_port"), QT_TRANSLATE_NOOP("RecordedMeasurement", "terminal_port")},
        {QStringLiteral("terminal_serial"), QT_TRANSLATE_NOOP("RecordedMeasurement", "terminal_serial")},
    };
    return names;
}

QString shownFrom(const QHash<QString, const char*>& names, const char* context, const QString& recorded)
{
    const auto found = names.constFind(recorded);
    return found == names.cend() ? recorded : QCoreApplication::translate(context, *found);
}

} // namespace

QString shownStepName(const QString& recorded)
{
    return shownFrom(stepNames(), kRecordedTextContext, recorded);
}

QString shownMeasurementName(const QString& recorded)
{
    return shownFrom(measurementNames(), "RecordedMeasurement", recorded);
}

QString shownReason(const QString& recorded)
{
    QStringList parts = recorded.split(QStringLiteral("; "));
    for (QString& part : parts) {
        // "card: track 3 not read": a step's name, then its reason.
        const qsizetype colon = part.indexOf(QStringLiteral(": "));
        const QString step = colon > 0 ? part.left(colon) : QString();
        if (stepNames().contains(step))
            part = shownStepName(step) + QCoreApplication::translate("RecordedText", ": ") +
                   shownPart(part.mid(colon + 2));
        else
            part = shownPart(part);
    }
    return parts.join(QCoreApplication::translate("RecordedText", "; "));
}

} // namespace kv3
