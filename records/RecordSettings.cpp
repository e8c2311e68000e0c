#include "RecordSettings.h"

#include "LoginName.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>

namespace kv3 {

namespace {

QString settingOr(const QSettings& settings, const QString& key, const QString& fallback)
{
    const QString value = settings.value(key).toString();
    return value.isEmpty() ? fallback : value;
}

// What a barcode scanner or a keyboard never types, and what an export could not carry
// literally: control characters, and halves of a character.
QString textProblem(const QString& what, const QString& text)
{
    if (text.size() > kMaxNameLength)
        return QCoreApplication::translate("records", "The %1 is longer than %2 characters")
            .arg(what)
            .arg(kMaxNameLength);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f))
            return QCoreApplication::translate("records", "The %1 holds a control character (U+%2)")
                .arg(what, QString::number(u, 16).toUpper().rightJustified(4, u'0'));
    }
    if (!text.isValidUtf16())
        return QCoreApplication::translate("records", "The %1 holds half of a character").arg(what);
    return {};
}

} // namespace

RecordSettings recordSettings(const QSettings& settings)
{
    return {settingOr(settings, kStationKey, QSysInfo::machineHostName()),
            settingOr(settings, kOperatorKey, loginName()),
            settingOr(settings, kDatabaseKey, defaultDatabasePath()),
            settings.value(kSerialPatternKey).toString(), settings.value(kServerKey).toString()};
}

QString defaultDatabasePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .absoluteFilePath(QStringLiteral("records.sqlite"));
}

QString serialProblem(const QString& serial, const QString& pattern)
{
    if (QString problem = textProblem(QCoreApplication::translate("records", "serial"), serial);
        !problem.isEmpty())
        return problem;
    if (pattern.isEmpty())
        return {};
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern));
    if (!expression.isValid())
        return QCoreApplication::translate("records",
                                           "The serial pattern \"%1\" is no regular expression: %2")
            .arg(pattern, expression.errorString());
    if (!expression.match(serial).hasMatch())
        return QCoreApplication::translate("records", "The serial \"%1\" does not match the pattern \"%2\"")
            .arg(serial, pattern);
    return {};
}

QString operatorProblem(const QString& name)
{
    return textProblem(QCoreApplication::translate("records", "operator's name"), name);
}

} // namespace kv3
