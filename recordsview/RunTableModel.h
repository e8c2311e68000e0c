// SPDX-License-Identifier: GPL-3.0-or-later
// A list of runs for a table view: start, serial, test, mode, outcome, duration,
// station, operator, test profile, reason. The window's run list and a unit's history both use it.
#pragma once

#include "records/Record.h"

#include <QAbstractTableModel>

namespace records {

// An outcome as the window shows it ("通过", "失败", ..., "未完成").
QString outcomeLabel(const std::optional<kv3::Outcome>& outcome);
// A mode as the window shows it ("生产", "演示").
QString modeLabel(kv3::RunMode mode);
// A test profile's name, or that none was in force.
QString profileLabel(const QString& profile);
// What a limit made of a reading ("合格", "不合格", "未检查"): the verdict in words, so
// that a failure is never told by its colour alone.
QString verdictLabel(kv3::LimitVerdict verdict);

class RunTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        Start,
        Serial,
        Test,
        Mode,
        Outcome,
        Duration,
        Station,
        Operator,
        Profile,
        Reason,
        ColumnCount
    };

    using QAbstractTableModel::QAbstractTableModel;

    void setRuns(QList<kv3::TestRun> runs);
    const kv3::TestRun& run(int row) const { return m_runs[row]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<kv3::TestRun> m_runs;
};

} // namespace records
