// SPDX-License-Identifier: GPL-3.0-or-later
// JUnit XML: a testsuite per run (its test's name, start, station as the host name, and
// the run's serial, operator, version, mode and test profile as properties), a testcase
// per step with its time, its measurements as properties (a checked one's limit and
// verdict beside it, as "<key>.limit" and "<key>.verdict") and, when it did not pass, a
// failure, an error or a skip with the reason and each measurement that failed its limit. A run that did not
// pass is never green to a JUnit reader: the steps it never reached are skipped test cases, and when no step
// holds a failure or an error, a test case named "outcome" carries the run's own (an aborted, unfinished or
// not-ready run is an error, since a skip alone counts as passed).
#include "HiddenCharacters.h"
#include "RunExporter.h"
#include "TestCatalog.h"

#include <QBuffer>
#include <QIODevice>
#include <QXmlStreamWriter>
#include <algorithm>

namespace kv3 {

namespace {

// XML 1.0 cannot carry control characters other than tab and line breaks (not even as
// references), nor halves of a character: each becomes U+FFFD. Everything else goes
// through literally, escaped by the writer.
QString xmlText(const QString& text)
{
    const bool clean = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c.unicode() >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r') && !c.isSurrogate() &&
               c.unicode() < 0xfffe;
    });
    if (clean)
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || c.isSurrogate() || u == 0xfffe ||
                   u == 0xffff) {
            out += QChar(0xfffd);
        } else {
            out += c;
        }
    }
    return out;
}

// What a run's profile property says when no profile was in force.
const QString kNoProfile = QStringLiteral("no profile");

// The step's reason, and after it each measurement that failed its limit: a report
// viewer shows the message alone, and a reason written before a limit was checked (or
// by a recorder that words it otherwise) must not hide which reading failed.
QString resultMessage(const TestStep& step)
{
    QStringList failed;
    for (const Measurement& m : step.measurements) {
        if (m.verdict == LimitVerdict::Fail)
            failed += QStringLiteral("%1 = %2, limit %3").arg(measurementKey(m), m.value, m.limit);
    }
    if (failed.isEmpty())
        return step.reason;
    const QString list = QStringLiteral("failed: ") + failed.join(QStringLiteral("; "));
    return step.reason.isEmpty() ? list : QStringLiteral("%1 (%2)").arg(step.reason, list);
}

QString seconds(qint64 ms)
{
    return QString::number(double(ms) / 1000.0, 'f', 3);
}

// The writer fills a buffer that goes to the device a run at a time: a device write
// for each piece of XML would cost more than the XML.
class JunitExporter : public RunExporter
{
public:
    explicit JunitExporter(QIODevice& out) : m_out(out)
    {
        m_chunk.open(QIODevice::WriteOnly);
        m_xml.setDevice(&m_chunk);
        m_xml.setAutoFormatting(true);
    }

    void begin() override
    {
        m_xml.writeStartDocument();
        m_xml.writeStartElement(QStringLiteral("testsuites"));
        flush();
    }

    void write(const TestRun& run) override
    {
        int failures = 0, errors = 0, skipped = 0;
        for (const TestStep& step : run.steps) {
            failures += step.outcome == Outcome::Fail;
            errors += step.outcome == Outcome::Error || step.outcome == Outcome::NotReady;
            skipped += step.outcome == Outcome::Aborted;
        }
        const QStringList notRun = stepsNotRun(run);
        skipped += int(notRun.size());
        const bool passed = run.outcome == Outcome::Pass;
        const bool outcomeCase = !passed && failures + errors == 0;
        if (outcomeCase)
            (run.outcome == Outcome::Fail ? failures : errors) += 1;
        const qsizetype tests = run.steps.size() + notRun.size() + (outcomeCase ? 1 : 0);
        m_xml.writeStartElement(QStringLiteral("testsuite"));
        attribute("name", run.test);
        attribute("id", run.id.toString(QUuid::WithoutBraces));
        attribute("tests", QString::number(tests));
        attribute("failures", QString::number(failures));
        attribute("errors", QString::number(errors));
        attribute("skipped", QString::number(skipped));
        attribute("time", seconds(run.durationMs));
        attribute("timestamp", isoWithOffset(run.start));
        attribute("hostname", withHiddenShown(run.station));

        m_xml.writeStartElement(QStringLiteral("properties"));
        property(QStringLiteral("serial"), withHiddenShown(run.serial));
        property(QStringLiteral("operator"), withHiddenShown(run.operatorName));
        property(QStringLiteral("version"), run.version);
        property(QStringLiteral("mode"), modeName(run.mode));
        property(QStringLiteral("profile"),
                 run.profile.isEmpty() ? kNoProfile : withHiddenShown(run.profile));
        property(QStringLiteral("outcome"), outcomeName(run.outcome));
        if (!run.reason.isEmpty())
            property(QStringLiteral("reason"), run.reason);
        m_xml.writeEndElement();

        for (const TestStep& step : run.steps)
            testcase(run, step);
        for (const QString& name : notRun)
            notRunCase(run, name);
        if (outcomeCase)
            runOutcomeCase(run);
        m_xml.writeEndElement();
        flush();
    }

    void end() override
    {
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
        flush();
    }

    bool failed() const override { return m_failed; }

private:
    void flush()
    {
        if (m_out.write(m_chunk.data()) < 0)
            m_failed = true;
        m_chunk.buffer().clear();
        m_chunk.seek(0);
    }

    void attribute(const char* name, const QString& value)
    {
        m_xml.writeAttribute(QString::fromLatin1(name), xmlText(value));
    }

    // Element text keeps its carriage returns only as references: a reader turns a
    // literal CR LF into LF.
    void characters(const QString& text)
    {
        const QStringList pieces = xmlText(text).split(u'\r');
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                m_xml.writeEntityReference(QStringLiteral("#13"));
            m_xml.writeCharacters(pieces[i]);
        }
    }

    void property(const QString& name, const QString& value)
    {
        m_xml.writeEmptyElement(QStringLiteral("property"));
        m_xml.writeAttribute(QStringLiteral("name"), xmlText(name));
        m_xml.writeAttribute(QStringLiteral("value"), xmlText(value));
    }

    void testcase(const TestRun& run, const TestStep& step)
    {
        m_xml.writeStartElement(QStringLiteral("testcase"));
        attribute("name", step.name);
        attribute("classname", run.test);
        attribute("time", seconds(step.durationMs));
        if (!step.measurements.isEmpty()) {
            m_xml.writeStartElement(QStringLiteral("properties"));
            for (const Measurement& m : step.measurements) {
                const QString key = measurementKey(m);
                property(key, m.value);
                if (m.verdict != LimitVerdict::Unchecked) {
                    property(key + QStringLiteral(".limit"), m.limit);
                    property(key + QStringLiteral(".verdict"), verdictName(m.verdict));
                }
            }
            m_xml.writeEndElement();
        }
        const char* element = nullptr;
        switch (step.outcome) {
        case Outcome::Pass:
            break;
        case Outcome::Fail:
            element = "failure";
            break;
        case Outcome::Aborted:
            element = "skipped";
            break;
        case Outcome::NotReady:
        case Outcome::Error:
            element = "error";
            break;
        }
        if (element)
            result(element, resultMessage(step), outcomeName(step.outcome));
        m_xml.writeEndElement();
    }

    static QStringList stepsNotRun(const TestRun& run)
    {
        QStringList names;
        for (const QString& name : stepsOf(run.test)) {
            if (std::none_of(run.steps.cbegin(), run.steps.cend(),
                             [&](const TestStep& step) { return step.name == name; }))
                names += name;
        }
        return names;
    }

    void result(const char* element, const QString& message, const QString& type)
    {
        m_xml.writeStartElement(QString::fromLatin1(element));
        attribute("message", message);
        attribute("type", type);
        characters(message);
        m_xml.writeEndElement();
    }

    void notRunCase(const TestRun& run, const QString& name)
    {
        m_xml.writeStartElement(QStringLiteral("testcase"));
        attribute("name", name);
        attribute("classname", run.test);
        attribute("time", seconds(0));
        result("skipped", QStringLiteral("not run"), QStringLiteral("not-run"));
        m_xml.writeEndElement();
    }

    void runOutcomeCase(const TestRun& run)
    {
        const QString outcome = outcomeName(run.outcome);
        m_xml.writeStartElement(QStringLiteral("testcase"));
        attribute("name", QStringLiteral("outcome"));
        attribute("classname", run.test);
        attribute("time", seconds(run.durationMs));
        result(run.outcome == Outcome::Fail ? "failure" : "error",
               run.reason.isEmpty() ? outcome : run.reason, outcome);
        m_xml.writeEndElement();
    }

    QIODevice& m_out;
    QBuffer m_chunk;
    QXmlStreamWriter m_xml;
    bool m_failed = false;
};

} // namespace

std::unique_ptr<RunExporter> makeJunitExporter(QIODevice& out)
{
    return std::make_unique<JunitExporter>(out);
}

} // namespace kv3
