// SPDX-License-Identifier: GPL-3.0-or-later
#include "AutoTestFixture.h"

void expectHeader(const QString& line, const QString& title, const QDateTime& from, const QDateTime& to)
{
    static const QRegularExpression form(QStringLiteral("^ (.+): (\\S+) $"));
    const QRegularExpressionMatch match = form.match(line);
    ASSERT_TRUE(match.hasMatch()) << line.toStdString();
    EXPECT_EQ(match.captured(2), title);
    bool madeThen = false;
    for (QDateTime t = from.addMSecs(-from.time().msec()); t <= to; t = t.addSecs(1))
        madeThen = madeThen || kv3::dateTimeText(t) == match.captured(1);
    EXPECT_TRUE(madeThen) << "not the date-time text of the run: " << match.captured(1).toStdString();
}

QStringList resultLines(const QString& name, const QString& result)
{
    return QStringLiteral(" %1: %2 ").arg(name, result).split(QStringLiteral("\r\n"));
}

QStringList withoutHeaders(const QStringList& lines)
{
    QStringList rest;
    for (const QString& line : lines) {
        if (!line.endsWith(QStringLiteral(">> ")))
            rest << line;
    }
    return rest;
}
