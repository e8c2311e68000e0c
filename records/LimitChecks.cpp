#include "LimitChecks.h"

namespace kv3 {

bool matchesExactly(const QString& read, const QString& expected)
{
    return read == expected;
}

bool matchesWhole(const QString& read, const QRegularExpression& pattern)
{
    const QRegularExpression whole(QRegularExpression::anchoredPattern(pattern.pattern()),
                                   pattern.patternOptions());
    return whole.match(read).hasMatch();
}

bool beginsWithHex(const QString& readHex, const QString& prefixHex)
{
    return readHex.startsWith(prefixHex, Qt::CaseInsensitive);
}

bool withinReplyTime(double replyMs, qint64 limitMs)
{
    return replyMs <= double(limitMs);
}

} // namespace kv3
