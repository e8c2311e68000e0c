// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardTexts.h"

#include <QList>
#include <QString>
#include <array>

namespace board {

namespace {

struct Text
{
    const char* key;
    const char* chinese; // UTF-8
    const char* english;
};

const std::array kTexts{
    Text{"title", "产线看板", "Line board"},
    Text{"noStations", "服务器上还没有工位", "No station on the server yet"},
    Text{"noRuns", "还没有测试", "No unit tested yet"},
    Text{"lastUnit", "最后一台", "Last unit"},
    Text{"unitsToday", "今日件数", "Units today"},
    Text{"yieldToday", "今日直通率", "First-pass yield today"},
    Text{"lastFailure", "最近失败", "Last failure"},
    Text{"noFailure", "无", "None"},
    // %1: the station's clock time the state began, or it was last heard from.
    Text{"testing", "测试中（%1 起）", "Testing since %1"},
    Text{"idle", "空闲（%1 起）", "Idle since %1"},
    Text{"silent", "未联系（%1 起）", "Not heard from since %1"},
    Text{"neverHeard", "未联系", "Never heard from"},
    Text{"connectionLost", "与看板的连接已断开，正在重新连接…",
         "Connection to the board lost, reconnecting…"},
    Text{"serverLost", "产线服务器无法连接，正在重新连接…",
         "The line's server cannot be reached, reconnecting…"},
    Text{"pass", "合格", "PASS"},
    Text{"fail", "不合格", "FAIL"},
    Text{"aborted", "中止", "ABORTED"},
    Text{"not-ready", "未就绪", "NOT READY"},
    Text{"error", "错误", "ERROR"},
    Text{"unchecked", "未检查", "not checked"},
    Text{"search", "查找", "Find"},
    Text{"searchSerial", "整机序列号", "Unit serial"},
    Text{"nothingAskedFor", "地址中没有要查看的序列号或工位", "The address names no serial or station"},
    Text{"earlyWarning", "预警", "Early warning"},
    Text{"demoRun", "演示", "demo"},
    Text{"unitTitle", "整机记录", "Unit"},
    Text{"runsOfUnit", "共 %1 次测试，最新的在前", "%1 runs, newest first"},
    Text{"noRunsOfUnit", "服务器上没有这台整机的测试", "The server has no run of this unit"},
    Text{"moreRuns", "只列出最新的 %1 次测试", "Only the newest %1 runs are listed"},
    Text{"operator", "操作员", "Operator"},
    Text{"profile", "测试配置", "Profile"},
    Text{"step", "步骤", "Step"},
    Text{"reading", "读数", "Reading"},
    Text{"value", "数值", "Value"},
    Text{"limit", "限值", "Limit"},
    Text{"verdictHeading", "判定", "Verdict"},
    Text{"stationTitle", "工位", "Station"},
    Text{"lastRuns", "最近的测试", "Last runs"},
    Text{"time", "时间", "Time"},
    Text{"serialHeading", "序列号", "Serial"},
    Text{"test", "测试", "Test"},
    Text{"reasonHeading", "原因", "Reason"},
    Text{"paretoTitle", "今日失败的测量项", "Failing measurements today"},
    Text{"noFailuresToday", "今日没有失败", "No failure today"},
    Text{"otherCause", "其他原因", "other cause"},
    Text{"controlCharts", "控制图（近 %1 天）", "Control charts (last %1 days)"},
    Text{"noCharts", "测试太少，还画不出控制图", "Too few runs for a control chart yet"},
    Text{"upperLimit", "上控制限", "UCL"},
    Text{"centreLine", "中心线", "CL"},
    Text{"lowerLimit", "下控制限", "LCL"},
    Text{"profileLimit", "配置上限", "Profile limit"},
    Text{"baselineKept", "基线：%1 次测试", "Baseline: %1 runs"},
    Text{"baselineProvisional", "临时基线：前 %1 次测试", "Provisional baseline: the first %1 runs"},
    Text{"pointsShown", "图中 %1 次测试", "%1 runs shown"},
};

} // namespace

Language chooseLanguage(const QByteArray& acceptLanguage)
{
    // "en-US,en;q=0.9,zh;q=0.8": the highest weight wins, the earlier one on a tie.
    double best = 0;
    Language chosen = Language::Chinese;
    for (const QByteArray& item : acceptLanguage.split(',')) {
        const QList<QByteArray> parts = item.split(';');
        const QString tag = QString::fromLatin1(parts.first().trimmed()).toLower();
        double weight = 1;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QByteArray parameter = parts[i].trimmed();
            if (parameter.startsWith("q=")) {
                bool ok = false;
                weight = parameter.mid(2).toDouble(&ok);
                if (!ok)
                    weight = 0;
            }
        }
        std::optional<Language> language;
        if (tag == u"zh" || tag.startsWith(u"zh-"))
            language = Language::Chinese;
        else if (tag == u"en" || tag.startsWith(u"en-"))
            language = Language::English;
        if (language && weight > best) {
            best = weight;
            chosen = *language;
        }
    }
    return chosen;
}

QString languageTag(Language language)
{
    return language == Language::Chinese ? QStringLiteral("zh-CN") : QStringLiteral("en");
}

QJsonObject boardTexts(Language language)
{
    QJsonObject texts;
    for (const Text& text : kTexts)
        texts.insert(QLatin1StringView(text.key),
                     QString::fromUtf8(language == Language::Chinese ? text.chinese : text.english));
    return texts;
}

} // namespace board
