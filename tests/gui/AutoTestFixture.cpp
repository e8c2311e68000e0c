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

namespace {
bool opensRun(const QString& line)
{
    return line.endsWith(QStringLiteral(": RFID读取>> "));
}
} // namespace

QStringList withoutDemoMarks(const QStringList& lines)
{
    const QStringList mark = kv3::demoRunMark();
    QStringList rest;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.mid(i, mark.size()) == mark) {
            EXPECT_TRUE(i + mark.size() < lines.size() && opensRun(lines[i + mark.size()]))
                << "a demo mark above line " << i + mark.size() << " that opens no run";
            i += mark.size() - 1;
            continue;
        }
        if (opensRun(lines[i])) {
            EXPECT_TRUE(i >= mark.size() && lines.mid(i - mark.size(), mark.size()) == mark)
                << "a demo run without its mark: " << lines[i].toStdString();
        }
        rest << lines[i];
    }
    return rest;
}

QByteArray demoLogFile(const QStringList& lines)
{
    QStringList marked;
    for (const QString& line : lines) {
        if (opensRun(line))
            marked += kv3::demoRunMark();
        marked << line;
    }
    return marked.join(QStringLiteral("\r\n")).toUtf8();
}
