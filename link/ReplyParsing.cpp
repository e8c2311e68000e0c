// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReplyParsing.h"

#include "AsciiText.h"

#include <QByteArray>

namespace kv3 {

bool isCardReadReply(const ReplyBytes& data)
{
    return data[1] == 0x00 && data[2] == 0x04;
}

int32_t cardNumber(const ReplyBytes& data)
{
    const uint32_t value =
        (uint32_t{data[3]} << 24) | (uint32_t{data[4]} << 16) | (uint32_t{data[5]} << 8) | uint32_t{data[6]};
    return static_cast<int32_t>(value);
}

QString cardText(const ReplyBytes& data)
{
    QString text;
    for (size_t j = 0; j < 4; ++j)
        text += QString::number(data[3 + j], 16).rightJustified(2, u'0').toUpper() + u',';
    return text + QStringLiteral("\r\n") + QString::number(cardNumber(data));
}

bool isTraceOnlyTrackReply(const ReplyBytes& data)
{
    return data[1] == 0x1B || data[1] == 0x00;
}

bool isTrackReply(const ReplyBytes& data)
{
    return data[0] == 0x20 && (data[1] == '%' || data[1] == ';');
}

QString ReportBytesToText(const uint8_t* bytes, uint16_t count, int32_t /*codePage*/)
{
    QByteArray printable(count, ' ');
    for (uint16_t i = 0; i < count; ++i) {
        if (bytes[i] >= 0x21 && bytes[i] <= 0x7E)
            printable[i] = static_cast<char>(bytes[i]);
    }
    // Only 0x20..0x7E are left, which every ANSI code page decodes as ASCII.
    return trimControlAndBlank(QString::fromLatin1(printable));
}

QString trackText(const ReplyBytes& data, int count)
{
    if (count < 37)
        return QStringLiteral("Fail");
    QByteArray bytes(count, '\0');
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<char>(data[static_cast<size_t>(i)]);
    return ReportBytesToText(reinterpret_cast<const uint8_t*>(bytes.constData()),
                             static_cast<uint16_t>(count), 0);
}

} // namespace kv3
