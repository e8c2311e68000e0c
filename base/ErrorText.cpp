// SPDX-License-Identifier: GPL-3.0-or-later
#include "ErrorText.h"

namespace kv3 {

QString errorBoxText(const QString& message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

} // namespace kv3
