// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordSettings.h"

#include "HiddenCharacters.h"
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
// literally: control characters, halves of a character, and characters that do not
// show themselves (HiddenCharacters.h: bidirectional controls, zero-width characters, a
// byte-order mark, variation selectors, fillers, every default-ignorable code point) or
// that end a line for some readers (the line and paragraph separators), and U+FFFD,
// which is what bytes that were no UTF-8 become: two different inputs would name one
// unit. Blanks around the text are refused rather than trimmed, so that what is stored
// is what was typed and one serial has one spelling. The length counts characters, not
// UTF-16 units.
QString textProblem(const QString& what, const QString& text)
{
    if (text.isEmpty())
        return QCoreApplication::translate("records", "The %1 is empty").arg(what);
    if (!text.isValidUtf16())
        return QCoreApplication::translate("records", "The %1 holds half of a character").arg(what);
    const QList<uint> codePoints = text.toUcs4();
    if (codePoints.size() > kMaxNameLength)
        return QCoreApplication::translate("records", "The %1 is longer than %2 characters")
            .arg(what)
            .arg(kMaxNameLength);
    for (const uint u : codePoints) {
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f))
            return QCoreApplication::translate("records", "The %1 holds a control character (%2)")
                .arg(what, codePointName(u));
        if (u == 0xFFFD)
            return QCoreApplication::translate(
                       "records", "The %1 holds U+FFFD, which stands for bytes that are not UTF-8 text")
                .arg(what);
        if (isHiddenCharacter(u))
            return QCoreApplication::translate("records",
                                               "The %1 holds an invisible formatting character (%2)")
                .arg(what, codePointName(u));
    }
    if (text.front().isSpace() || text.back().isSpace())
        return QCoreApplication::translate("records", "The %1 \"%2\" begins or ends with a blank")
            .arg(what, text);
    return {};
}

std::chrono::milliseconds heartbeatInterval(const QSettings& settings)
{
    bool ok = false;
    const double seconds = settings.value(kHeartbeatIntervalKey).toDouble(&ok);
    // At least 10 ms: a heartbeat is no busy loop.
    if (!ok || !(seconds >= 0.01) || seconds > 86400)
        return kDefaultHeartbeatInterval;
    return std::chrono::milliseconds(static_cast<qint64>(seconds * 1000));
}

} // namespace

RecordSettings recordSettings(const QSettings& settings)
{
    const QString pattern = settings.value(kSerialPatternKey).toString();
    return {settingOr(settings, kStationKey, QSysInfo::machineHostName()),
            settingOr(settings, kOperatorKey, loginName()),
            settingOr(settings, kDatabaseKey, defaultDatabasePath()),
            pattern,
            settings.value(kServerKey).toString(),
            settings.value(kSerialRequiredKey, !pattern.isEmpty()).toBool(),
            heartbeatInterval(settings)};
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

QString runSerialProblem(const QString& serial, const RecordSettings& settings)
{
    if (serial.isEmpty() && !settings.serialRequired)
        return {};
    return serialProblem(serial, settings.serialPattern);
}

QString operatorProblem(const QString& name)
{
    return textProblem(QCoreApplication::translate("records", "operator's name"), name);
}

QString stationProblem(const QString& name)
{
    return textProblem(QCoreApplication::translate("records", "station's name"), name);
}

} // namespace kv3
