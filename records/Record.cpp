#include "Record.h"

#include <array>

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

QDateTime nowWithOffset()
{
    const QDateTime local = QDateTime::currentDateTime();
    return local.toOffsetFromUtc(local.offsetFromUtc());
}

QString isoWithOffset(const QDateTime& time)
{
    const int offset = time.offsetFromUtc();
    const QDateTime wall = time.toOffsetFromUtc(offset);
    const int minutes = std::abs(offset) / 60;
    return wall.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) + (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QChar(u'0'))
               .arg(minutes % 60, 2, 10, QChar(u'0'));
}

} // namespace kv3
