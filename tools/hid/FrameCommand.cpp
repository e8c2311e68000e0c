#include "FrameCommand.h"

#include "link/Requests.h"
#include "tools/commandline/CommandLine.h"

#include <QString>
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

int frameUsage()
{
    std::fputs("Usage: kv3-hid frame rfid|ibutton|track1|track2|track3|display TEXT "
               "[--report-length L] [--id8 N] [--id40 N]\n",
               stderr);
    return 2;
}

} // namespace

int runFrameCommand(int argc, char** argv)
{
    if (argc < 1)
        return frameUsage();
    const QString request = argumentText(argv[0]);
    int next = 1;
    QString text;
    if (request == QLatin1String("display")) {
        if (argc < 2)
            return frameUsage();
        text = argumentText(argv[1]);
        next = 2;
    }
    long length = 41, id8 = 1, id40 = 2;
    for (int i = next; i < argc; i += 2) {
        if (i + 1 >= argc)
            return frameUsage();
        long* target = std::strcmp(argv[i], "--report-length") == 0 ? &length
                       : std::strcmp(argv[i], "--id8") == 0         ? &id8
                       : std::strcmp(argv[i], "--id40") == 0        ? &id40
                                                                    : nullptr;
        const auto value = numberArgument(argv[i + 1], target == &length ? 65535 : 255);
        if (!target || !value)
            return frameUsage();
        *target = *value;
    }
    const auto len = static_cast<uint16_t>(length);
    kv3::ByteBuffer buffer;
    if (request == QLatin1String("rfid"))
        buffer = kv3::rfidRequest(len, static_cast<uint8_t>(id8));
    else if (request == QLatin1String("ibutton"))
        buffer = kv3::ibuttonRequest(len, static_cast<uint8_t>(id8));
    else if (request.startsWith(QLatin1String("track")) && request.size() == 6 && request[5] >= u'1' &&
             request[5] <= u'3')
        buffer =
            kv3::trackRequest(len, static_cast<uint8_t>(id8), kv3::kTrackMask[request[5].unicode() - u'1']);
    else if (request == QLatin1String("display"))
        buffer = kv3::displayRequest(len, static_cast<uint8_t>(id8), static_cast<uint8_t>(id40), text);
    else
        return frameUsage();
    for (size_t i = 0; i < buffer.size(); ++i)
        std::printf(i ? " %02X" : "%02X", buffer[i]);
    std::printf("\n");
    return 0;
}
