// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReaderFixture.h"

#include "procedures/TimeScale.h"

#include <QCoreApplication>
#include <QDate>
#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTextDocument>

PromptRecorder::PromptRecorder(TfrmMessage* prompt, const QElapsedTimer& clock)
    : m_prompt(prompt), m_clock(clock)
{
    prompt->installEventFilter(this);
}

bool PromptRecorder::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_prompt && event->type() == QEvent::Show) {
        displays.push_back({m_prompt->text(), {}, m_clock.elapsed(), -1});
    } else if (watched == m_prompt && event->type() == QEvent::Hide && !displays.empty() &&
               displays.back().hiddenAt < 0) {
        displays.back().hiddenAt = m_clock.elapsed();
        displays.back().hiddenText = m_prompt->text();
        if (onHide)
            onHide(displays.size() - 1);
    }
    return QObject::eventFilter(watched, event);
}

void ReaderTest::TearDown()
{
    prompts.reset();
    kv3.reset();
    GuiTest::TearDown();
}

void ReaderTest::start(double scale, std::unique_ptr<hid::SimulatedTerminal> simulated)
{
    // A test may start afresh for each of its cases.
    prompts.reset();
    kv3.reset();
    replyTimes.clear();
    m_scale = scale;
    // Before the prompt exists: its timer takes the scale when its interval is set.
    kv3::setTimeScale(scale);
    simulated->setTimeScale(scale);
    terminal = simulated.get();
    const bool pluggedIn = terminal->isPluggedIn();
    kv3 = mainWindowOn(std::move(simulated), kv3::kDesignDpi, recordSetup());
    prompt = &kv3->prompt();
    clock.start();
    prompts = std::make_unique<PromptRecorder>(prompt, clock);
    QObject::connect(ui().mmoLog->document(), &QTextDocument::contentsChanged, kv3.get(),
                     [this] { replyTimes.push_back(clock.elapsed()); });
    QCoreApplication::processEvents();
    if (pluggedIn) {
        ASSERT_TRUE(kv3test::waitUntil([this] { return kv3->terminal().controller().deviceCount() > 0; }));
    }
}

hid::HidDevice* ReaderTest::endpoint() const
{
    for (int i = 0; i < kv3->terminal().controller().deviceCount(); ++i) {
        hid::HidDevice* device = kv3->terminal().controller().deviceAt(i);
        if (device->Attributes().ProductID == hid::kKv3ProductId)
            return device;
    }
    return nullptr;
}

std::vector<std::vector<uint8_t>> ReaderTest::receivedAfter(size_t n)
{
    EXPECT_TRUE(kv3test::waitForReceived(*terminal, n))
        << "reports received: " << terminal->received().size();
    return terminal->received();
}

namespace {

// The memo's lines, grouped per entry: an entry starts at its date-time line, the
// only kind of line that ends with a colon.
std::vector<QStringList> logLineGroups(const QPlainTextEdit* log)
{
    QStringList lines = log->toPlainText().split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    std::vector<QStringList> groups;
    for (const QString& line : lines) {
        if (line.endsWith(u':') || groups.empty())
            groups.emplace_back();
        groups.back().push_back(line);
    }
    return groups;
}

} // namespace

std::vector<QString> ReaderTest::logEntries() const
{
    std::vector<QString> entries;
    for (QStringList group : logLineGroups(ui().mmoLog)) {
        group.removeFirst();
        entries.push_back(group.join(u'\n'));
    }
    return entries;
}

std::vector<QString> ReaderTest::logDateLines() const
{
    std::vector<QString> dates;
    for (const QStringList& group : logLineGroups(ui().mmoLog))
        dates.push_back(group.front());
    return dates;
}

void ReaderTest::expectFullWait(const PromptDisplay& display, double nominalMs) const
{
    // Never early; how late a loaded machine makes it is not the point here.
    EXPECT_GE(display.duration(), scaled(nominalMs) - 3) << display.shownText.toStdString();
}

void ReaderTest::expectClosedAfterReply(const PromptDisplay& display, qint64 replyAt, double shortMs,
                                        double longMs) const
{
    EXPECT_GE(replyAt, display.shownAt);
    EXPECT_LE(replyAt, display.hiddenAt);
    EXPECT_GE(display.hiddenAt - replyAt, scaled(shortMs) - 2);
    EXPECT_LT(display.hiddenAt - replyAt, scaled(longMs) * 0.8);
}

std::vector<uint8_t> outputReport(uint8_t reportId, const std::vector<uint8_t>& frame)
{
    std::vector<uint8_t> report(41, 0x00);
    report[0] = reportId;
    std::copy(frame.begin(), frame.end(), report.begin() + 1);
    return report;
}

QString logEntry(uint8_t reportId, const std::vector<uint8_t>& data, int count)
{
    QString entry = QString::asprintf("ReportID: %02X  ReportCount: %d\n", reportId, count);
    for (int i = 0; i < count; ++i) {
        entry += QString::asprintf("%02X ", i < static_cast<int>(data.size()) ? data[i] : 0);
        if ((i + 1) % 8 == 0)
            entry += u'\n';
    }
    return entry;
}

std::vector<uint8_t> padded(std::vector<uint8_t> data, size_t count)
{
    data.resize(count, 0x00);
    return data;
}
