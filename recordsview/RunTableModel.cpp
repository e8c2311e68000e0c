#include "RunTableModel.h"

#include <QBrush>

namespace records {

QString outcomeLabel(const std::optional<kv3::Outcome>& outcome)
{
    if (!outcome)
        return QStringLiteral("未完成");
    switch (*outcome) {
    case kv3::Outcome::Pass:
        return QStringLiteral("通过");
    case kv3::Outcome::Fail:
        return QStringLiteral("失败");
    case kv3::Outcome::Aborted:
        return QStringLiteral("中止");
    case kv3::Outcome::NotReady:
        return QStringLiteral("未就绪");
    case kv3::Outcome::Error:
        return QStringLiteral("错误");
    }
    return {};
}

QString modeLabel(kv3::RunMode mode)
{
    return mode == kv3::RunMode::Demo ? QStringLiteral("演示") : QStringLiteral("生产");
}

void RunTableModel::setRuns(QList<kv3::TestRun> runs)
{
    beginResetModel();
    m_runs = std::move(runs);
    endResetModel();
}

int RunTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_runs.size());
}

int RunTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RunTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_runs.size())
        return {};
    const kv3::TestRun& run = m_runs[index.row()];
    if (role == Qt::ForegroundRole && index.column() == Outcome && run.outcome != kv3::Outcome::Pass)
        return QBrush(Qt::darkRed);
    // A demo run stands apart: it tested the simulated terminal, not a unit.
    if (role == Qt::ForegroundRole && index.column() == Mode && run.mode == kv3::RunMode::Demo)
        return QBrush(QColor(180, 110, 0));
    if (role == Qt::TextAlignmentRole && index.column() == Duration)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case Start:
        // The station's own clock, with its offset.
        return run.start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss t"));
    case Serial:
        return run.serial;
    case Test:
        return run.test;
    case Mode:
        return modeLabel(run.mode);
    case Outcome:
        return outcomeLabel(run.outcome);
    case Duration:
        return QString::number(run.durationMs / 1000.0, 'f', 1);
    case Station:
        return run.station;
    case Operator:
        return run.operatorName;
    case Reason:
        return run.reason;
    }
    return {};
}

QVariant RunTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList headers{
        QStringLiteral("开始时间"), QStringLiteral("序列号"), QStringLiteral("测试"),
        QStringLiteral("模式"),     QStringLiteral("结果"),   QStringLiteral("时长 (s)"),
        QStringLiteral("工位"),     QStringLiteral("操作员"), QStringLiteral("原因")};
    return headers.value(section);
}

} // namespace records
