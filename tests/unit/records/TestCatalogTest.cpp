// SPDX-License-Identifier: GPL-3.0-or-later
// Every reading of every test in the catalog, through every consumer of its name: the
// CSV's columns, JUnit's properties, the JSON lines' keys, the verdict's captions, the
// records window's shown names and the translation. A reading one of them does not
// know fails here rather than landing silently in a catch-all column or untranslated.
#include "records/TestCatalog.h"

#include "records/RecordExport.h"
#include "records/RecordedText.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTranslator>
#include <gtest/gtest.h>

using namespace kv3;

namespace {

// One run of test whose step gives every reading the catalog lists for it (and the
// terminal's), each checkable one failing a limit.
TestRun runOf(const TestEntry& test)
{
    TestRun run;
    run.id = QUuid::createUuid();
    run.test = test.name;
    run.profile = QStringLiteral("bench");
    run.start = QDateTime::fromString(QStringLiteral("2027-01-03T09:00:00.000+08:00"), Qt::ISODateWithMs);
    run.outcome = Outcome::Fail;
    run.reason = QStringLiteral("outside a limit");
    TestStep step;
    step.name = test.steps.first();
    step.start = run.start;
    step.outcome = Outcome::Fail;
    step.reason = run.reason;
    QStringList keys;
    for (const StepReading& r : test.readings)
        keys += r.key;
    for (const Reading& r : readingCatalog()) {
        if (r.terminal)
            keys += r.key();
    }
    for (const QString& key : keys) {
        const Reading* reading = findReading(key);
        EXPECT_NE(reading, nullptr) << test.name.toStdString() << " reads " << key.toStdString()
                                    << ", which the catalog does not list";
        if (!reading)
            continue;
        Measurement m;
        m.name = reading->name;
        m.unit = reading->unit;
        m.value = QStringLiteral("v-") + key;
        if (reading->limit != LimitKind::None) {
            m.limit = QStringLiteral("l-") + key;
            m.verdict = LimitVerdict::Fail;
        }
        step.measurements += m;
    }
    run.steps += step;
    return run;
}

QByteArray exported(const TestRun& run, ExportFormat format)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    const StoreStatus fault =
        exportRuns([&](const RunVisitor& visit) { return visit(run), StoreStatus{}; }, format, out);
    EXPECT_FALSE(fault.has_value());
    return out.data();
}

// The CSV's one data row by its header's names (the sample's texts need no quoting).
QHash<QString, QString> csvRow(const QByteArray& csv)
{
    QStringList lines = QString::fromUtf8(csv).remove(QChar(0xFEFF)).split(QStringLiteral("\r\n"));
    const QStringList header = lines.value(0).split(u',');
    const QStringList fields = lines.value(1).split(u',');
    EXPECT_EQ(header.size(), fields.size());
    QHash<QString, QString> row;
    for (qsizetype i = 0; i < header.size() && i < fields.size(); ++i)
        row.insert(header[i], fields[i]);
    return row;
}

class TestCatalog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(translator.load(QStringLiteral(":/i18n/kv3_zh_CN.qm")));
        QCoreApplication::installTranslator(&translator);
    }
    void TearDown() override { QCoreApplication::removeTranslator(&translator); }

    QTranslator translator;
};

TEST_F(TestCatalog, EveryConsumerKnowsEveryReadingOfEveryTest)
{
    for (const TestEntry& test : testCatalog()) {
        SCOPED_TRACE(test.name.toStdString());
        EXPECT_FALSE(translator.translate("RecordedText", test.shown).isEmpty());
        EXPECT_EQ(shownStepName(test.name), translator.translate("RecordedText", test.shown));
        if (test.steps.size() > 1) {
            // The automatic test reads nothing of its own: its steps are tests of their own.
            for (const QString& name : test.steps)
                EXPECT_TRUE(findTest(name) && findTest(name)->steps == QStringList{name})
                    << name.toStdString();
            continue;
        }
        EXPECT_FALSE(translator.translate("kv3::Verdict", test.caption).isEmpty());

        const TestRun run = runOf(test);
        const QHash<QString, QString> csv = csvRow(exported(run, ExportFormat::Csv));
        const QString junit = QString::fromUtf8(exported(run, ExportFormat::Junit));
        const QJsonObject step = QJsonDocument::fromJson(exported(run, ExportFormat::JsonLines))
                                     .object()[QStringLiteral("steps")]
                                     .toArray()
                                     .first()
                                     .toObject();
        EXPECT_EQ(csv.value(QStringLiteral("other_measurements")), QString());
        for (const Measurement& m : run.steps.first().measurements) {
            const QString key = measurementKey(m);
            SCOPED_TRACE(key.toStdString());
            const Reading& reading = *findReading(key);
            const bool checked = reading.limit != LimitKind::None;

            EXPECT_EQ(csv.value(key), m.value);
            EXPECT_EQ(csv.value(key + QStringLiteral("_limit")), checked ? m.limit : QString());
            EXPECT_EQ(csv.value(key + QStringLiteral("_verdict")),
                      checked ? QStringLiteral("fail") : QString());

            EXPECT_TRUE(
                junit.contains(QStringLiteral("<property name=\"%1\" value=\"%2\"/>").arg(key, m.value)));
            EXPECT_EQ(junit.contains(
                          QStringLiteral("<property name=\"%1.limit\" value=\"%2\"/>").arg(key, m.limit)),
                      checked);

            EXPECT_EQ(step[QStringLiteral("measurements")][key].toString(), m.value);
            EXPECT_EQ(step[QStringLiteral("limits")][key][QStringLiteral("limit")].toString(),
                      checked ? m.limit : QString());

            // The records window names the reading by its name and by its key alike.
            const QString shown = translator.translate("RecordedMeasurement", reading.shown);
            EXPECT_FALSE(shown.isEmpty());
            EXPECT_EQ(shownMeasurementName(m.name), shown);
            EXPECT_EQ(shownMeasurementName(key), shown);

            // A reading a profile may limit has a caption of its own for the verdict.
            if (checked) {
                EXPECT_FALSE(readingCaption(test.name, key).isEmpty());
                EXPECT_NE(readingCaption(test.name, key), stepCaption(test.name));
            }
        }
    }
}

TEST_F(TestCatalog, NamesTheCatalogDoesNotHoldStayAsTheyAre)
{
    EXPECT_EQ(shownStepName(QStringLiteral("laser")), QStringLiteral("laser"));
    EXPECT_EQ(shownMeasurementName(QStringLiteral("weight_g")), QStringLiteral("weight_g"));
    EXPECT_EQ(stepsOf(QStringLiteral("laser")), QStringList{QStringLiteral("laser")});
    EXPECT_EQ(stepCaption(u"laser"), QString());
    EXPECT_EQ(readingCaption(step::kRfid, u"weight_g"), stepCaption(step::kRfid));
    EXPECT_EQ(findReading(u"reply"), findReading(u"reply_ms"));
}

} // namespace
