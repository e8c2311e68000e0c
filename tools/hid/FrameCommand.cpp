// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameCommand.h"

#include "base/CommandOptions.h"
#include "link/Requests.h"
#include "tools/commandline/CommandLine.h"

#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

std::optional<long> numberArgument(const char* text, long max)
{
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0' || value < 0 || value > max)
        return std::nullopt;
    return value;
}

// The frame's options, each a number up to its own largest value.
kv3::CommandOptions frameOptions(long& length, long& id8, long& id40)
{
    const auto number = [](const char* option, long& into, long max) {
        return [option, &into, max](const QString& text) {
            const auto value = numberArgument(text.toUtf8().constData(), max);
            if (!value)
                return QStringLiteral("%1 needs a number from 0 to %2").arg(QLatin1String(option)).arg(max);
            into = *value;
            return QString();
        };
    };
    return kv3::CommandOptions({
        {QStringLiteral("--report-length"),
         QStringLiteral("L"),
         {},
         number("--report-length", length, 65535)},
        {QStringLiteral("--id8"), QStringLiteral("N"), {}, number("--id8", id8, 255)},
        {QStringLiteral("--id40"), QStringLiteral("N"), {}, number("--id40", id40, 255)},
    });
}

int frameUsage(const QString& problem = {})
{
    if (!problem.isEmpty())
        std::fprintf(stderr, "kv3-hid: %s\n", problem.toUtf8().constData());
    std::fputs(frameSynopsis().prepend(QStringLiteral("Usage: kv3-hid ")).append(u'\n').toUtf8().constData(),
               stderr);
    return 2;
}

} // namespace

QString frameSynopsis()
{
    long length = 0, id8 = 0, id40 = 0;
    QString requests;
    for (const kv3::NamedRequest& request : kv3::readerRequests())
        requests += QString::fromLatin1(request.name) + u'|';
    return QStringLiteral("frame ") + requests + QStringLiteral("display TEXT ") +
           frameOptions(length, id8, id40).synopsis(0, 200);
}

int runFrameCommand(int argc, char** argv)
{
    if (argc < 1)
        return frameUsage();
    const QString request = argumentText(argv[0]);
    int next = 1;
    QString text;
    if (request == QLatin1String("display")) {
        if (argc < 2)
            return frameUsage(QStringLiteral("display needs its TEXT"));
        text = argumentText(argv[1]);
        next = 2;
    }
    long length = 41, id8 = 1, id40 = 2;
    QStringList rest;
    for (int i = next; i < argc; ++i)
        rest += argumentText(argv[i]);
    const kv3::OptionsRead read = frameOptions(length, id8, id40).read(rest);
    if (const auto* problem = std::get_if<QString>(&read))
        return frameUsage(*problem);
    if (const QStringList& words = std::get<QStringList>(read); !words.isEmpty())
        return frameUsage(QStringLiteral("unknown argument %1").arg(words.first()));
    const auto len = static_cast<uint16_t>(length);
    kv3::ByteBuffer buffer;
    const auto named =
        std::find_if(kv3::readerRequests().cbegin(), kv3::readerRequests().cend(),
                     [&](const kv3::NamedRequest& r) { return request == QLatin1String(r.name); });
    if (named != kv3::readerRequests().cend())
        buffer = named->make(len, static_cast<uint8_t>(id8));
    else if (request == QLatin1String("display"))
        buffer = kv3::displayRequest(len, static_cast<uint8_t>(id8), static_cast<uint8_t>(id40), text);
    else
        return frameUsage(QStringLiteral("unknown request %1").arg(request));
    for (size_t i = 0; i < buffer.size(); ++i)
        std::printf(i ? " %02X" : "%02X", buffer[i]);
    std::printf("\n");
    return 0;
}
