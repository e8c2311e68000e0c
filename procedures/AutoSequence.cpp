// SPDX-License-Identifier: GPL-3.0-or-later
#include "AutoSequence.h"

#include "link/ReplyTrace.h"

namespace kv3 {

bool AutoRunResult::passed() const
{
    return drawerSent && rfid && rfid->passed() && ibutton && ibutton->passed() && card && card->passed();
}

QStringList AutoSequence::logLines(const QString& first, const QString& second)
{
    QString line = QStringLiteral(" %1: %2 ").arg(first, second);
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return line.split(QLatin1Char('\n'));
}

void AutoSequence::log(const QString& first, const QString& second)
{
    m_host.appendLogLines(logLines(first, second));
}

AutoRunResult AutoSequence::run()
{
    m_run = AutoRunResult{};
    AutoRunResult& run = m_run;

    log(dateTimeText(), QStringLiteral("RFID读取>>"));
    run.rfid = m_steps.rfid();
    run.cutShort = m_host.stepCutShort();
    m_host.stepDone(run);
    log(QStringLiteral("RFID卡号"), run.rfid->label);
    if ((run.stopped = m_host.stopRequested() || run.cutShort))
        return run;

    log(dateTimeText(), QStringLiteral("IButton读取>>"));
    run.ibutton = m_steps.ibutton();
    run.cutShort = m_host.stepCutShort();
    m_host.stepDone(run);
    log(QStringLiteral("IButton"), run.ibutton->label);
    if ((run.stopped = m_host.stopRequested() || run.cutShort))
        return run;

    log(dateTimeText(), QStringLiteral("磁卡读取>>"));
    run.card = m_steps.card();
    run.cutShort = m_host.stepCutShort();
    m_host.stepDone(run);
    for (int track = 0; track < 3; ++track)
        log(QStringLiteral("磁轨%1").arg(track + 1), run.card->tracks[track]);
    if ((run.stopped = m_host.stopRequested() || run.cutShort))
        return run;

    m_steps.drawer();
    run.drawerSent = true;
    m_host.stepDone(run);
    run.logPart = AutoRunResult::LogPart::Printer;
    m_host.requirePrinter();
    run.logPart = AutoRunResult::LogPart::Save;
    run.saved = m_host.finish();
    return run;
}

} // namespace kv3
