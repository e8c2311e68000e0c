#include "RecordedText.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace kv3 {

namespace {

constexpr const char* kContext = "RecordedText";

// The one table of the limit reasons' templates.
const char* const kRfidCard = QT_TRANSLATE_NOOP("RecordedText", "RFID card: expected %1, read %2");
const char* const kRfidNumber = QT_TRANSLATE_NOOP("RecordedText", "RFID card number: expected %1, read %2");
const char* const kTrack = QT_TRANSLATE_NOOP("RecordedText", "track %1: expected '%2', read '%3'");
const char* const kTrackPattern =
    QT_TRANSLATE_NOOP("RecordedText", "track %1: read '%2', which does not match '%3'");
const char* const kKeyPrefix = QT_TRANSLATE_NOOP("RecordedText", "iButton key: expected %1..., read %2");
const char* const kRfidReply = QT_TRANSLATE_NOOP("RecordedText", "RFID reply after %1 ms, limit %2 ms");
const char* const kStripeReply = QT_TRANSLATE_NOOP("RecordedText", "stripe reply after %1 ms, limit %2 ms");
const char* const kIbuttonReply = QT_TRANSLATE_NOOP("RecordedText", "iButton reply after %1 ms, limit %2 ms");

QString filled(QString text, const QStringList& args)
{
    // One pass over all values: a value that itself holds "%1" stays as it is.
    switch (args.size()) {
    case 0:
        return text;
    case 1:
        return text.arg(args[0]);
    case 2:
        return text.arg(args[0], args[1]);
    default:
        return text.arg(args[0], args[1], args[2]);
    }
}

// The template as a pattern that takes its values back out of an English text, with the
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
        for (const char* source : limitReasonTemplates()) {
            const QString text = QString::fromLatin1(source);
            // Anchored where the part begins (AnchorAtOffsetMatchOption), after the step's
            // name where a run's reason names it ("rfid: ").
            QString pattern = QStringLiteral("([a-z]+: )?");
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

} // namespace

QString RecordedText::english() const
{
    return filled(QString::fromLatin1(source), args);
}

QString RecordedText::shown() const
{
    return filled(QCoreApplication::translate(kContext, source), args);
}

namespace limitReason {
RecordedText rfidCard(const QString& expected, const QString& read)
{
    return {kRfidCard, {expected, read}};
}
RecordedText rfidNumber(const QString& expected, const QString& read)
{
    return {kRfidNumber, {expected, read}};
}
RecordedText track(int track, const QString& expected, const QString& read)
{
    return {kTrack, {QString::number(track), expected, read}};
}
RecordedText trackPattern(int track, const QString& pattern, const QString& read)
{
    return {kTrackPattern, {QString::number(track), read, pattern}};
}
RecordedText keyPrefix(const QString& prefix, const QString& read)
{
    return {kKeyPrefix, {prefix, read}};
}
RecordedText rfidReply(const QString& ms, const QString& limitMs)
{
    return {kRfidReply, {ms, limitMs}};
}
RecordedText stripeReply(const QString& ms, const QString& limitMs)
{
    return {kStripeReply, {ms, limitMs}};
}
RecordedText ibuttonReply(const QString& ms, const QString& limitMs)
{
    return {kIbuttonReply, {ms, limitMs}};
}
} // namespace limitReason

const QList<const char*>& limitReasonTemplates()
{
    static const QList<const char*> all{kRfidCard,  kRfidNumber, kTrack,       kTrackPattern,
                                        kKeyPrefix, kRfidReply,  kStripeReply, kIbuttonReply};
    return all;
}

QString shownText(const QString& recorded)
{
    static const QString separator = QStringLiteral("; ");
    QString shown;
    qsizetype at = 0;
    while (at < recorded.size()) {
        if (at > 0)
            shown += separator;
        bool matched = false;
        for (const Parser& parser : parsers()) {
            const auto match = parser.pattern.match(recorded, at, QRegularExpression::NormalMatch,
                                                    QRegularExpression::AnchorAtOffsetMatchOption);
            if (!match.hasMatch())
                continue;
            QStringList args(parser.order.size());
            for (qsizetype i = 0; i < parser.order.size(); ++i)
                args[parser.order[i] - 1] = match.captured(int(i + 2));
            shown += match.captured(1) + RecordedText{parser.source, args}.shown();
            at = match.capturedEnd();
            matched = true;
            break;
        }
        if (!matched) {
            const qsizetype end = recorded.indexOf(separator, at);
            shown += recorded.mid(at, end < 0 ? -1 : end - at);
            at = end < 0 ? recorded.size() : end;
        }
        if (at < recorded.size())
            at += separator.size();
    }
    return shown;
}

} // namespace kv3
