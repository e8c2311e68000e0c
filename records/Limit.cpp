// SPDX-License-Identifier: GPL-3.0-or-later
#include "Limit.h"

namespace kv3 {

Limit::Limit(LimitKind kind, QString value, QString unit, Reason reason)
    : m_kind(kind), m_value(std::move(value)), m_unit(std::move(unit)), m_reason(std::move(reason))
{
    if (m_kind == LimitKind::OrPattern)
        m_whole = QRegularExpression(QRegularExpression::anchoredPattern(m_value));
}

Limit Limit::exactly(const QString& expected, Reason reason)
{
    return Limit(LimitKind::Exactly, expected, {}, std::move(reason));
}

Limit Limit::matching(const QString& pattern, Reason reason)
{
    return Limit(LimitKind::OrPattern, pattern, {}, std::move(reason));
}

Limit Limit::beginsWith(const QString& hexPrefix, Reason reason)
{
    return Limit(LimitKind::HexPrefix, hexPrefix, {}, std::move(reason));
}

Limit Limit::atMost(qint64 value, const QString& unit, Reason reason)
{
    return Limit(LimitKind::AtMost, QString::number(value), unit, std::move(reason));
}

bool Limit::passes(const Measurement& reading) const
{
    switch (m_kind) {
    case LimitKind::None:
        return true;
    case LimitKind::Exactly:
        return reading.value == m_value;
    case LimitKind::OrPattern:
        return m_whole.isValid() && m_whole.match(reading.value).hasMatch();
    case LimitKind::HexPrefix:
        return reading.value.startsWith(m_value, Qt::CaseInsensitive);
    case LimitKind::AtMost:
        return reading.number && *reading.number <= m_value.toDouble();
    }
    return false;
}

QString Limit::text() const
{
    switch (m_kind) {
    case LimitKind::None:
    case LimitKind::Exactly:
        return m_value;
    case LimitKind::OrPattern:
        return QStringLiteral("matches ") + m_value;
    case LimitKind::HexPrefix:
        return QStringLiteral("begins with ") + m_value;
    case LimitKind::AtMost:
        return m_unit.isEmpty() ? QStringLiteral("<= ") + m_value
                                : QStringLiteral("<= %1 %2").arg(m_value, m_unit);
    }
    return m_value;
}

RecordedText Limit::reason(const Measurement& reading) const
{
    return m_reason(reading.value, m_value);
}

bool Limit::judge(Measurement& reading) const
{
    const bool passed = passes(reading);
    reading.limit = text();
    reading.verdict = passed ? LimitVerdict::Pass : LimitVerdict::Fail;
    return passed;
}

} // namespace kv3
