// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/DateTimeText.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QDate kDate(2024, 3, 5);
const QTime kAfternoon(13, 4, 5);

// The letters a format may show on purpose: its quoted text.
QString quotedText(const QString& format)
{
    QString quoted;
    bool inQuotes = false;
    for (QChar c : format) {
        if (c == u'\'')
            inQuotes = !inQuotes;
        else if (inQuotes)
            quoted += c;
    }
    return quoted;
}

} // namespace

TEST(DateTimeText, ExactTextInTheBenchLocales)
{
    struct Row
    {
        QLocale locale;
        const char* afternoon;
        const char* justAfterMidnight; // 00:00:00.001: the time is shown
    };
    const std::vector<Row> rows = {
        {QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China), "2024/3/5 13:04:05",
         "2024/3/5 00:00:00"},
        {QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan),
         "2024/3/5 下午1:04:05", "2024/3/5 上午12:00:00"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "3/5/24 1:04:05 PM", "3/5/24 12:00:00 AM"},
        {QLocale(QLocale::German, QLocale::Germany), "05.03.24 13:04:05", "05.03.24 00:00:00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.locale.name().toStdString());
        auto text = [&](QTime time) {
            return kv3::dateTimeText(QDateTime(kDate, time), row.locale).toStdString();
        };
        EXPECT_EQ(text(kAfternoon), row.afternoon);
        EXPECT_EQ(text(QTime(0, 0, 0, 1)), row.justAfterMidnight);
        EXPECT_EQ(text(QTime(0, 0)), QString::fromUtf8(row.afternoon).section(u' ', 0, 0).toStdString());
    }
}

// Whatever the locale: its short date, one blank, then its time of day with no zone
// name, no bracket left empty, no letter QLocale does not format, nothing trailing.
TEST(DateTimeText, EveryLocaleGivesShortDateBlankAndTimeOnly)
{
    static const QRegularExpression stray(QStringLiteral("[A-Za-z()\\[\\]\uFF08\uFF09]"));
    const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    ASSERT_GT(locales.size(), 300);
    for (const QLocale& locale : locales) {
        SCOPED_TRACE(locale.name().toStdString() + " " +
                     locale.timeFormat(QLocale::LongFormat).toStdString());
        const QString date = locale.toString(kDate, QLocale::ShortFormat);
        const QString text = kv3::dateTimeText(QDateTime(kDate, kAfternoon), locale);
        ASSERT_TRUE(text.startsWith(date + u' ')) << text.toStdString();
        QString time = text.mid(date.size() + 1);
        EXPECT_EQ(time, time.trimmed()) << text.toStdString();
        EXPECT_FALSE(time.endsWith(u',')) << text.toStdString();

        // The hour as 13, or as 1 with the afternoon marker.
        const bool pm = !locale.pmText().isEmpty() && time.contains(locale.pmText(), Qt::CaseInsensitive);
        EXPECT_TRUE(time.contains(locale.toString(pm ? 1 : 13))) << text.toStdString();
        EXPECT_TRUE(time.contains(locale.toString(4))) << text.toStdString();
        EXPECT_TRUE(time.contains(locale.toString(5))) << text.toStdString();

        time.remove(locale.pmText(), Qt::CaseInsensitive);
        for (QChar c : quotedText(locale.timeFormat(QLocale::LongFormat)))
            time.remove(c);
        EXPECT_FALSE(time.contains(stray)) << text.toStdString();

        EXPECT_EQ(kv3::dateTimeText(QDateTime(kDate, QTime(0, 0)), locale), date);
    }
}
