// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunTableModel.h"

#include "records/HiddenCharacters.h"
#include "records/RecordedText.h"

#include <QBrush>
#include <QCoreApplication>

namespace records {

QString outcomeLabel(const std::optional<kv3::Outcome>& outcome)
{
    if (!outcome)
        return QCoreApplication::translate("records", "未完成");
    switch (*outcome) {
    case kv3::Outcome::Pass:
        return QCoreApplication::translate("records", "通过");
    case kv3::Outcome::Fail:
        return QCoreApplication::translate("records", "失败");
    case kv3::Outcome::Aborted:
        return QCoreApplication::translate("records", "中止");
    case kv3::Outcome::NotReady:
        return QCoreApplication::translate("records", "未就绪");
    case kv3::Outcome::Error:
        return QCoreApplication::translate("records", "错误");
    }
    return {};
}

QString modeLabel(kv3::RunMode mode)
{
    return mode == kv3::RunMode::Demo ? QCoreApplication::translate("records", "演示")
                                      : QCoreApplication::translate("records", "生产");
}

QString profileLabel(const QString& profile)
{
    return profile.isEmpty() ? QCoreApplication::translate("records", "无测试配置") : profile;
}

QString verdictLabel(kv3::LimitVerdict verdict)
{
    switch (verdict) {
    case kv3::LimitVerdict::Pass:
        return QCoreApplication::translate("records", "合格");
    case kv3::LimitVerdict::Fail:
        return QCoreApplication::translate("records", "不合格");
    case kv3::LimitVerdict::Unchecked:
        break;
    }
    return QCoreApplication::translate("records", "未检查");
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
        // Stored before such characters were refused (or written by hand): shown as
        // their code points, so that two units never look alike.
        return kv3::withHiddenShown(run.serial);
    case Test:
        return kv3::shownStepName(run.test);
    case Mode:
        return modeLabel(run.mode);
    case Outcome:
        return outcomeLabel(run.outcome);
    case Duration:
        return QString::number(run.durationMs / 1000.0, 'f', 1);
    case Station:
        return kv3::withHiddenShown(run.station);
    case Operator:
        return kv3::withHiddenShown(run.operatorName);
    case Profile:
        return profileLabel(run.profile);
    case Reason:
        return kv3::shownReason(run.reason);
    }
    return {};
}

QVariant RunTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList headers{QCoreApplication::translate("records", "开始时间"),
                                     QCoreApplication::translate("records", "序列号"),
                                     QCoreApplication::translate("records", "测试"),
                                     QCoreApplication::translate("records", "模式"),
                                     QCoreApplication::translate("records", "结果"),
                                     QCoreApplication::translate("records", "时长 (s)"),
                                     QCoreApplication::translate("records", "工位"),
                                     QCoreApplication::translate("records", "操作员"),
                                     QCoreApplication::translate("records", "测试配置"),
                                     QCoreApplication::translate("records", "原因")};
    return headers.value(section);
}

} // namespace records
