// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShownText.h"

#include "records/RecordExport.h"
#include "records/RecordedText.h"
#include "records/TestCatalog.h"

#include <QCoreApplication>
#include <QJsonArray>

namespace board {

QString shownStep(const QString& recorded, Language language)
{
    return language == Language::Chinese ? kv3::shownStepName(recorded) : recorded;
}

QString shownMeasurement(const QString& recorded, Language language)
{
    return language == Language::Chinese ? kv3::shownMeasurementName(recorded) : recorded;
}

QString shownReason(const QString& recorded, Language language)
{
    return language == Language::Chinese ? kv3::shownReason(recorded) : recorded;
}

QString shownRule(kv3::spc::RunRule rule, Language language)
{
    const char* english = kv3::spc::ruleShownName(rule);
    return language == Language::Chinese ? QCoreApplication::translate("kv3::spc::RunRule", english)
                                         : QString::fromUtf8(english);
}

QJsonObject shownRunJson(const kv3::TestRun& run, Language language)
{
    QJsonObject object = kv3::runJsonObject(run);
    object.insert(QStringLiteral("testShown"), shownStep(run.test, language));
    if (object.contains(QStringLiteral("reason")))
        object.insert(QStringLiteral("reasonShown"), shownReason(run.reason, language));
    QJsonArray steps = object.value(QStringLiteral("steps")).toArray();
    for (qsizetype i = 0; i < steps.size() && i < run.steps.size(); ++i) {
        const kv3::TestStep& step = run.steps[i];
        QJsonObject shown = steps[i].toObject();
        shown.insert(QStringLiteral("nameShown"), shownStep(step.name, language));
        if (shown.contains(QStringLiteral("reason")))
            shown.insert(QStringLiteral("reasonShown"), shownReason(step.reason, language));
        QJsonObject names;
        for (const kv3::Measurement& measurement : step.measurements) {
            const QString key = kv3::measurementKey(measurement);
            names.insert(key, QJsonObject{{QStringLiteral("name"), shownMeasurement(key, language)},
                                          {QStringLiteral("unit"), measurement.unit}});
        }
        shown.insert(QStringLiteral("measurementsShown"), names);
        steps[i] = shown;
    }
    object.insert(QStringLiteral("steps"), steps);
    return object;
}

} // namespace board
