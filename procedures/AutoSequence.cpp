// SPDX-License-Identifier: GPL-3.0-or-later
#include "AutoSequence.h"

#include "ReaderTests.h"
#include "link/ReplyTrace.h"

#include <algorithm>

namespace kv3 {

bool AutoRunResult::passed() const
{
    // The drawer comes after every reader.
    return drawerSent && std::all_of(readers.cbegin(), readers.cend(),
                                     [](const ReaderResult& reader) { return reader.passed; });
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

    for (const Reader& reader : m_steps.readers) {
        const ReaderTest* test = findReaderTest(reader.test);
        log(dateTimeText(), test ? test->logTitle : reader.test);
        run.readers.append(reader.read());
        run.cutShort = m_host.stepCutShort();
        m_host.stepDone(run);
        const ReaderResult& result = run.readers.last();
        for (qsizetype i = 0; i < result.labels.size(); ++i)
            log(result.logNames.value(i), result.labels[i]);
        if ((run.stopped = m_host.stopRequested() || run.cutShort))
            return run;
    }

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
