// SPDX-License-Identifier: GPL-3.0-or-later
// An Excel workbook (.xlsx, written by libxlsxwriter) of two sheets: "runs", a row per
// run, and "readings", a row per reading of each step with its run's ID and serial.
// What names a thing (an ID, a serial, a card's bytes, a key, a track) is a text cell,
// so that a spreadsheet never makes 000123 into 123, 1E5 into 100000 or 2027-01-03 into
// a date; durations and numeric readings are number cells; times are date-time cells
// on the station's own clock, with its offset from UTC in the column beside them. A
// text cell is never evaluated, so a hostile serial stays text without an apostrophe.
// The workbook is written to a file of its own (libxlsxwriter writes only files), in
// constant memory, and copied to the output at the end.
#include "HiddenCharacters.h"
#include "RunExporter.h"
#include "TestCatalog.h"

#include <QCoreApplication>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>
#include <xlsxwriter.h>

namespace kv3 {

namespace {

// What a cell and a sheet can hold.
constexpr qsizetype kLongestText = 32767;
constexpr lxw_row_t kLastRow = 1048575;

const char* const kRunColumns[] = {
    "run_id",  "serial", "operator",   "station",     "version", "mode",   "test",
    "profile", "start",  "utc_offset", "duration_ms", "outcome", "reason",
};
const char* const kReadingColumns[] = {
    "run_id",  "serial", "step", "step_start", "step_outcome", "step_reason",
    "reading", "value",  "unit", "limit",      "verdict",
};

QString utcOffset(const QDateTime& time)
{
    const int seconds = time.offsetFromUtc();
    const int minutes = std::abs(seconds) / 60;
    return QStringLiteral("%1%2:%3")
        .arg(QChar(seconds < 0 ? u'-' : u'+'))
        .arg(minutes / 60, 2, 10, QChar(u'0'))
        .arg(minutes % 60, 2, 10, QChar(u'0'));
}

class XlsxExporter : public RunExporter
{
public:
    explicit XlsxExporter(QIODevice& out) : m_out(out) {}
    ~XlsxExporter() override
    {
        if (m_book)
            workbook_close(m_book);
    }

    void begin() override
    {
        if (!m_folder.isValid())
            return fail(QCoreApplication::translate("records", "no temporary folder: %1")
                            .arg(m_folder.errorString()));
        m_path = m_folder.filePath(QStringLiteral("export.xlsx"));
        m_tmp = m_folder.path().toUtf8();
        const QByteArray path = m_path.toUtf8();
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = m_tmp.data();
        m_book = workbook_new_opt(path.constData(), &options);
        if (!m_book)
            return fail(QCoreApplication::translate("records", "the workbook cannot be made"));
        m_header = workbook_add_format(m_book);
        format_set_bold(m_header);
        m_time = workbook_add_format(m_book);
        format_set_num_format(m_time, "yyyy-mm-dd hh:mm:ss.000");
        m_runs = workbook_add_worksheet(m_book, "runs");
        m_readings = workbook_add_worksheet(m_book, "readings");
        if (!m_header || !m_time || !m_runs || !m_readings)
            return fail(QCoreApplication::translate("records", "the workbook cannot be made"));
        header(m_runs, kRunColumns);
        header(m_readings, kReadingColumns);
        worksheet_set_column(m_runs, 0, 0, 37, nullptr);
        worksheet_set_column(m_runs, 1, 7, 16, nullptr);
        worksheet_set_column(m_runs, 8, 8, 24, nullptr);
        worksheet_set_column(m_readings, 0, 0, 37, nullptr);
        worksheet_set_column(m_readings, 1, 2, 16, nullptr);
        worksheet_set_column(m_readings, 3, 3, 24, nullptr);
        worksheet_set_column(m_readings, 7, 7, 24, nullptr);
    }

    void write(const TestRun& run) override
    {
        if (!m_book || !m_fault.isEmpty())
            return;
        if (!nextRow(m_runRow))
            return;
        const QString id = run.id.toString(QUuid::WithoutBraces);
        lxw_col_t c = 0;
        text(m_runs, m_runRow, c++, id);
        text(m_runs, m_runRow, c++, withHiddenShown(run.serial));
        text(m_runs, m_runRow, c++, withHiddenShown(run.operatorName));
        text(m_runs, m_runRow, c++, withHiddenShown(run.station));
        text(m_runs, m_runRow, c++, run.version);
        text(m_runs, m_runRow, c++, modeName(run.mode));
        text(m_runs, m_runRow, c++, run.test);
        text(m_runs, m_runRow, c++, withHiddenShown(run.profile));
        time(m_runs, m_runRow, c++, run.start);
        text(m_runs, m_runRow, c++, run.start.isValid() ? utcOffset(run.start) : QString());
        number(m_runs, m_runRow, c++, double(run.durationMs));
        text(m_runs, m_runRow, c++, outcomeName(run.outcome));
        text(m_runs, m_runRow, c++, run.reason);

        for (const TestStep& step : run.steps) {
            for (const Measurement& m : step.measurements) {
                if (!nextRow(m_readingRow))
                    return;
                c = 0;
                text(m_readings, m_readingRow, c++, id);
                text(m_readings, m_readingRow, c++, withHiddenShown(run.serial));
                text(m_readings, m_readingRow, c++, step.name);
                time(m_readings, m_readingRow, c++, step.start);
                text(m_readings, m_readingRow, c++, outcomeName(step.outcome));
                text(m_readings, m_readingRow, c++, step.reason);
                text(m_readings, m_readingRow, c++, measurementKey(m));
                if (m.number)
                    number(m_readings, m_readingRow, c++, *m.number);
                else
                    text(m_readings, m_readingRow, c++, m.value);
                text(m_readings, m_readingRow, c++, m.unit);
                text(m_readings, m_readingRow, c++, m.limit);
                text(m_readings, m_readingRow, c++,
                     m.verdict == LimitVerdict::Unchecked ? QString() : verdictName(m.verdict));
            }
        }
    }

    void end() override
    {
        if (!m_book || !m_fault.isEmpty())
            return;
        const lxw_error closed = workbook_close(m_book);
        m_book = nullptr;
        if (closed != LXW_NO_ERROR)
            return fail(QString::fromUtf8(lxw_strerror(closed)));
        QFile made(m_path);
        if (!made.open(QIODevice::ReadOnly))
            return fail(made.errorString());
        while (!made.atEnd()) {
            const QByteArray chunk = made.read(1 << 16);
            if (chunk.isEmpty() && made.error() != QFileDevice::NoError)
                return fail(made.errorString());
            if (m_out.write(chunk) < 0) {
                m_failed = true;
                return;
            }
        }
    }

    bool failed() const override { return m_failed || !m_fault.isEmpty(); }
    QString fault() const override { return m_fault; }

private:
    void fail(const QString& why)
    {
        if (m_fault.isEmpty())
            m_fault = why;
    }

    template <std::size_t N> void header(lxw_worksheet* sheet, const char* const (&names)[N])
    {
        for (std::size_t i = 0; i < N; ++i)
            check(worksheet_write_string(sheet, 0, lxw_col_t(i), names[i], m_header));
        worksheet_freeze_panes(sheet, 1, 0);
    }

    bool nextRow(lxw_row_t& row)
    {
        if (row >= kLastRow) {
            fail(
                QCoreApplication::translate(
                    "records", "more than %1 rows for one sheet of the workbook: export fewer runs at a time")
                    .arg(kLastRow));
            return false;
        }
        ++row;
        return true;
    }

    void check(lxw_error error)
    {
        if (error != LXW_NO_ERROR)
            fail(QString::fromUtf8(lxw_strerror(error)));
    }

    void text(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const QString& value)
    {
        if (value.isEmpty())
            return;
        // A cell holds at most 32767 characters: a longer text (a device's reply gone
        // wrong) is cut, and says so.
        QString cell = value;
        if (cell.size() > kLongestText)
            cell = cell.left(kLongestText - 1) + u'…';
        check(worksheet_write_string(sheet, row, column, cell.toUtf8().constData(), nullptr));
    }

    void number(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, double value)
    {
        check(worksheet_write_number(sheet, row, column, value, nullptr));
    }

    void time(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const QDateTime& value)
    {
        if (!value.isValid())
            return;
        // The station's own clock, as the other exports show it with its offset.
        const QDateTime local = value.toOffsetFromUtc(value.offsetFromUtc());
        lxw_datetime cell{local.date().year(),   local.date().month(),
                          local.date().day(),    local.time().hour(),
                          local.time().minute(), local.time().second() + local.time().msec() / 1000.0};
        check(worksheet_write_datetime(sheet, row, column, &cell, m_time));
    }

    QIODevice& m_out;
    QTemporaryDir m_folder;
    QString m_path;
    QByteArray m_tmp;
    lxw_workbook* m_book = nullptr;
    lxw_format* m_header = nullptr;
    lxw_format* m_time = nullptr;
    lxw_worksheet* m_runs = nullptr;
    lxw_worksheet* m_readings = nullptr;
    lxw_row_t m_runRow = 0;
    lxw_row_t m_readingRow = 0;
    bool m_failed = false;
    QString m_fault;
};

} // namespace

std::unique_ptr<RunExporter> makeXlsxExporter(QIODevice& out)
{
    return std::make_unique<XlsxExporter>(out);
}

} // namespace kv3
