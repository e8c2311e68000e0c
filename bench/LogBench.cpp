// SPDX-License-Identifier: GPL-3.0-or-later
// Report log growth: entries inserted at the top, as the reply trace does, with the
// event loop turning after each one as it does between two replies.
#include "BenchSupport.h"
#include "Benchmarks.h"
#include "ProcStatus.h"
#include "forms/DesignScale.h"
#include "forms/MainForm.h"
#include "hid/Backend.h"
#include "link/ReplyTrace.h"

#include <QCoreApplication>
#include <array>
#include <numeric>
#include <string>

namespace bench {

namespace {

class NoDevices : public hid::Backend
{
public:
    std::vector<hid::DeviceIdentity> enumerate() override { return {}; }
    std::unique_ptr<hid::DeviceChannel> open(const hid::DeviceIdentity&) override { return nullptr; }
    void startWatching(std::function<void()>) override {}
};

class LogForm : public TKV3
{
public:
    LogForm() : TKV3(std::make_unique<kv3::Terminal>(std::make_unique<NoDevices>()), kv3::screenDpi()) {}
    using TKV3::addReportTrace;
};

} // namespace

int runLogGrowth(bool shown)
{
    constexpr int kRepaintSamples = 200;
    std::array<uint8_t, 64> data{};
    std::iota(data.begin(), data.end(), uint8_t{0});
    const QString entry = kv3::traceEntry(kv3::dateTimeText(), 3, 64, kv3::hexDump(data.data(), 64));
    const std::string where = shown ? "shown" : "hidden";
    const ToolFolder folder;

    for (const int size : {1'000, 10'000, 100'000}) {
        const auto form = TKV3::create<LogForm>();
        if (shown) {
            form->showReportLog();
            form->show();
        }
        QCoreApplication::processEvents();
        // Hidden, the event loop turns after every entry, as between two replies. Shown,
        // that would repaint the log every time: the repaint is measured on its own below.
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < size; ++i) {
            form->addReportTrace(entry);
            if (!shown)
                QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        const double perEntryUs = ms(Clock::now() - start) * 1000.0 / size;
        const std::string figure = "log " + where + ", " + std::to_string(size) + " entries";
        printRow(figure + ": time per entry", perEntryUs, "us", static_cast<size_t>(size));
        printRow(figure + ": entries per second", 1e6 / perEntryUs, "1/s", static_cast<size_t>(size));
        printRow(figure + ": VmRSS", static_cast<double>(residentKb()) / 1024.0, "MiB", 1);
        if (shown) {
            std::vector<double> withRepaint;
            for (int i = 0; i < kRepaintSamples; ++i) {
                const Clock::time_point one = Clock::now();
                form->addReportTrace(entry);
                QCoreApplication::processEvents();
                withRepaint.push_back(ms(Clock::now() - one) * 1000.0);
            }
            printRow(figure + ": one more entry and its repaint, median", summarize(withRepaint).median, "us",
                     withRepaint.size());
        }
    }
    return 0;
}

} // namespace bench
