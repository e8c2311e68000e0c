// SPDX-License-Identifier: GPL-3.0-or-later
// A test profile's limit of one reading, as one value: it checks the reading, prints
// itself as a record keeps it ("<= 300 ms", "begins with 0123", "matches ;\d+\?" or the
// text expected) and says why a reading failed it (in English, see RecordedText.h).
// The recorder judges with it; the exports and the windows read what it wrote.
// Errors: none; a pattern that does not compile matches nothing (profiles refuse one).
#pragma once

#include "Record.h"
#include "RecordedText.h"
#include "TestCatalog.h"

#include <QRegularExpression>
#include <QString>
#include <functional>

namespace kv3 {

class Limit
{
public:
    // Why a reading failed, given what was read and the limit's own value.
    using Reason = std::function<RecordedText(const QString& read, const QString& value)>;

    // The reading is exactly the text expected.
    static Limit exactly(const QString& expected, Reason reason);
    // The pattern matches the whole reading.
    static Limit matching(const QString& pattern, Reason reason);
    // The reading's hex digits begin with the prefix's (case aside).
    static Limit beginsWith(const QString& hexPrefix, Reason reason);
    // The reading's number is at most the value (exactly the value is within it).
    static Limit atMost(qint64 value, const QString& unit, Reason reason);

    LimitKind kind() const { return m_kind; }
    // The profile's value: the text, the pattern, the prefix or the number.
    const QString& value() const { return m_value; }

    bool passes(const Measurement& reading) const;
    // As records keep it, beside the reading.
    QString text() const;
    // Why the reading failed it.
    RecordedText reason(const Measurement& reading) const;
    // Gives the reading this limit and its verdict; true when it passed.
    bool judge(Measurement& reading) const;

private:
    Limit(LimitKind kind, QString value, QString unit, Reason reason);

    LimitKind m_kind;
    QString m_value;
    QString m_unit;
    QRegularExpression m_whole; // the pattern anchored at both ends
    Reason m_reason;
};

} // namespace kv3
