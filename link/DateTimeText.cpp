// SPDX-License-Identifier: GPL-3.0-or-later
#include "DateTimeText.h"

#include <vector>

namespace kv3 {

namespace {

struct Token
{
    enum Kind
    {
        Field,
        AmPm,
        Zone,
        DayPeriod,
        Stray,
        Quoted,
        Plain
    };
    Kind kind;
    QString text; // as it stands in the format, quotes included
};

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

Token::Kind letterKind(QChar c)
{
    switch (c.unicode()) {
    case u'h':
    case u'H':
    case u'm':
    case u's':
    case u'z':
        return Token::Field;
    case u't':
        return Token::Zone;
    case u'B':
    case u'b':
        return Token::DayPeriod;
    default:
        return Token::Stray;
    }
}

// QLocale's time format grammar: quoted text ('' is a quote), runs of one pattern
// letter, "AP" in any case as one marker, and everything else as literal text.
std::vector<Token> tokenize(const QString& format)
{
    std::vector<Token> tokens;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        qsizetype end = i + 1;
        Token::Kind kind;
        if (c == u'\'') {
            kind = Token::Quoted;
            while (end < format.size()) {
                if (format[end] == u'\'' && end + 1 < format.size() && format[end + 1] == u'\'')
                    end += 2;
                else if (format[end++] == u'\'')
                    break;
            }
        } else if ((c == u'a' || c == u'A')) {
            kind = Token::AmPm;
            if (end < format.size() && (format[end] == u'p' || format[end] == u'P'))
                ++end;
        } else if (isAsciiLetter(c)) {
            kind = letterKind(c);
            while (end < format.size() && format[end] == c)
                ++end;
        } else {
            kind = Token::Plain;
            while (end < format.size() && format[end] != u'\'' && !isAsciiLetter(format[end]))
                ++end;
        }
        tokens.push_back({kind, format.mid(i, end - i)});
        i = end;
    }
    return tokens;
}

bool isSeparator(QChar c)
{
    return c.isSpace() || c == u',' || c == u'\u060C' /* Arabic comma */ || c == u'\uFF0C';
}

QString withoutEmptyBrackets(QString text)
{
    static const QString pairs[] = {QStringLiteral("()"), QStringLiteral("[]"),
                                    QStringLiteral("\uFF08\uFF09"), QStringLiteral("\u3010\u3011")};
    // A bracket pair that held only the zone and blanks goes with it.
    for (const QString& pair : pairs) {
        qsizetype open;
        qsizetype from = 0;
        while ((open = text.indexOf(pair[0], from)) >= 0) {
            qsizetype close = open + 1;
            while (close < text.size() && text[close].isSpace())
                ++close;
            if (close < text.size() && text[close] == pair[1])
                text.remove(open, close - open + 1);
            else
                from = open + 1;
        }
    }
    return text;
}

} // namespace

QString longTimeFormatWithoutZone(const QLocale& locale)
{
    std::vector<Token> tokens = tokenize(locale.timeFormat(QLocale::LongFormat));
    bool hasAmPm = false;
    for (const Token& token : tokens)
        hasAmPm = hasAmPm || token.kind == Token::AmPm;

    // Rebuilt with the zone and the letters QLocale would print as they stand left
    // out; the literal text around them merged, so that brackets and separators that
    // only framed the zone can be found and dropped.
    std::vector<Token> kept;
    bool hasField = false;
    for (Token& token : tokens) {
        if (token.kind == Token::DayPeriod && !hasAmPm) {
            token = {Token::AmPm, QStringLiteral("AP")};
            hasAmPm = true;
        }
        if (token.kind == Token::Zone || token.kind == Token::DayPeriod || token.kind == Token::Stray)
            continue;
        hasField = hasField || token.kind == Token::Field;
        if (token.kind == Token::Plain && !kept.empty() && kept.back().kind == Token::Plain)
            kept.back().text += token.text;
        else
            kept.push_back(token);
    }
    if (!hasField)
        return QStringLiteral("HH:mm:ss");

    for (Token& token : kept) {
        if (token.kind == Token::Plain)
            token.text = withoutEmptyBrackets(token.text);
    }
    if (!kept.empty() && kept.front().kind == Token::Plain) {
        QString& text = kept.front().text;
        while (!text.isEmpty() && isSeparator(text.front()))
            text.remove(0, 1);
    }
    if (!kept.empty() && kept.back().kind == Token::Plain) {
        QString& text = kept.back().text;
        while (!text.isEmpty() && isSeparator(text.back()))
            text.chop(1);
    }
    QString format;
    for (const Token& token : kept)
        format += token.text;
    return format;
}

QString dateTimeText(const QDateTime& when, const QLocale& locale)
{
    const QString date = locale.toString(when.date(), QLocale::ShortFormat);
    if (when.time() == QTime(0, 0))
        return date;
    return date + u' ' + locale.toString(when.time(), longTimeFormatWithoutZone(locale));
}

} // namespace kv3
