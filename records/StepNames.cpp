#include "StepNames.h"

namespace kv3 {

QStringList stepsOf(const QString& test)
{
    return test == kAutoTest ? kAutoSteps : QStringList{test};
}

QString measurementKey(const Measurement& measurement)
{
    return measurement.unit.isEmpty() ? measurement.name : measurement.name + u'_' + measurement.unit;
}

const QStringList& knownMeasurementKeys()
{
    static const QStringList keys{
        QStringLiteral("card"),     QStringLiteral("number"),  QStringLiteral("track1"),
        QStringLiteral("track2"),   QStringLiteral("track3"),  QStringLiteral("key"),
        QStringLiteral("requests"), QStringLiteral("replies"), QStringLiteral("reply_ms"),
        QStringLiteral("drawer"),   QStringLiteral("cut"),     QStringLiteral("picture"),
        QStringLiteral("text"),
    };
    return keys;
}

const QStringList& checkableMeasurementKeys()
{
    static const QStringList keys{
        QStringLiteral("card"),     QStringLiteral("number"), QStringLiteral("track1"),
        QStringLiteral("track2"),   QStringLiteral("track3"), QStringLiteral("key"),
        QStringLiteral("reply_ms"),
    };
    return keys;
}

} // namespace kv3
