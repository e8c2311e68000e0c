// SPDX-License-Identifier: GPL-3.0-or-later
#include "AutoLogMark.h"

#include "AutoSequence.h"

namespace kv3 {

QStringList demoRunMark()
{
    return AutoSequence::logLines(QStringLiteral("演示模式"), QStringLiteral("未连接真实终端"));
}

} // namespace kv3
