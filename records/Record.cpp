// SPDX-License-Identifier: GPL-3.0-or-later
#include "Record.h"

#include "LocalOffset.h"

#include <array>
#include <cstdio>

namespace kv3 {

namespace {

constexpr std::array kOutcomeNames{
    std::pair{Outcome::Pass, "pass"},       std::pair{Outcome::Fail, "fail"},
    std::pair{Outcome::Aborted, "aborted"}, std::pair{Outcome::NotReady, "not-ready"},
    std::pair{Outcome::Error, "error"},
};

} // namespace

QString outcomeName(Outcome outcome)
{
    for (const auto& [value, name] : kOutcomeNames) {
        if (value == outcome)
            return QString::fromLatin1(name);
    }
    return {};
}

QString outcomeName(const std::optional<Outcome>& outcome)
{
    return outcome ? outcomeName(*outcome) : kUnfinished;
}

std::optional<Outcome> outcomeFromName(QStringView name)
{
    for (const auto& [value, text] : kOutcomeNames) {
        if (name == QLatin1StringView(text))
            return value;
    }
    return std::nullopt;
}

QString modeName(RunMode mode)
{
    return mode == RunMode::Demo ? QStringLiteral("demo") : QStringLiteral("production");
}

std::optional<RunMode> modeFromName(QStringView name)
{
    if (name == u"production")
        return RunMode::Production;
    if (name == u"demo")
        return RunMode::Demo;
    return std::nullopt;
}

QString verdictName(LimitVerdict verdict)
{
    switch (verdict) {
    case LimitVerdict::Pass:
        return QStringLiteral("pass");
    case LimitVerdict::Fail:
        return QStringLiteral("fail");
    case LimitVerdict::Unchecked:
        break;
    }
    return QStringLiteral("unchecked");
}

std::optional<LimitVerdict> verdictFromName(QStringView name)
{
    for (const LimitVerdict verdict : {LimitVerdict::Unchecked, LimitVerdict::Pass, LimitVerdict::Fail}) {
        if (name == verdictName(verdict))
            return verdict;
    }
    return std::nullopt;
}

QDateTime nowWithOffset()
{
    thread_local LocalOffsetCache offsets;
    const QDateTime utc = QDateTime::currentDateTimeUtc();
    const int offset = offsets.offsetAt(utc.toMSecsSinceEpoch(), [](qint64 utcMs) {
        return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::LocalTime).offsetFromUtc();
    });
    return utc.toOffsetFromUtc(offset);
}

QString isoWithOffset(const QDateTime& time)
{
    // By arithmetic: QDateTime's own formatting is the slowest part of an export.
    const int offset = time.offsetFromUtc();
    const qint64 localMs = time.toMSecsSinceEpoch() + qint64(offset) * 1000;
    constexpr qint64 kDayMs = 24 * 3600 * 1000;
    const qint64 days = localMs >= 0 ? localMs / kDayMs : (localMs - kDayMs + 1) / kDayMs;
    const qint64 ms = localMs - days * kDayMs;
    const QDate date = QDate(1970, 1, 1).addDays(days);
    const int minutes = std::abs(offset) / 60;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d", date.year(),
                  date.month(), date.day(), int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60),
                  int(ms % 1000), offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return QString::fromLatin1(text);
}

} // namespace kv3
