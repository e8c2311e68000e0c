// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChosenTerminal.h"

#include "TerminalLink.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace kv3 {

namespace {

QString hex4(uint16_t value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

// The node a path leads to: links followed, as a udev rule's symlink is; empty when
// nothing is there. Only a text with a slash is taken for a path: "hidraw3" and a
// serial number are names, whatever the current folder holds.
QString pathTarget(const QString& choice)
{
    if (!choice.contains(QLatin1Char('/')))
        return {};
    const QFileInfo info(choice);
    return info.exists() ? info.canonicalFilePath() : QString();
}

} // namespace

DeviceMismatch deviceMismatch(const hid::HidDevice& device, const WantedDevice& wanted)
{
    return {device.Attributes().VendorID != wanted.vendorId,
            device.Attributes().ProductID != wanted.productId,
            deviceKey(device.ProductName()) != wantedKey(wanted.productName)};
}

TerminalChoiceKey::TerminalChoiceKey(const QString& choice) : m_choice(choice), m_target(pathTarget(choice))
{
}

bool TerminalChoiceKey::names(const hid::DeviceIdentity& device) const
{
    if (m_choice.isEmpty())
        return true;
    const QString node = QString::fromStdString(device.key);
    if (m_choice == QString::fromStdString(device.portPath) ||
        (!device.serialNumber.empty() && m_choice == QString::fromStdU16String(device.serialNumber)) ||
        m_choice == node || m_choice == node.section(QLatin1Char('/'), -1))
        return true;
    // A link to the node, or the node under another spelling of its folder.
    return !m_target.isEmpty() && m_target != m_choice &&
           (m_target == node || m_target == QFileInfo(node).canonicalFilePath());
}

QString candidateText(const hid::DeviceIdentity& device)
{
    const QString node = QString::fromStdString(device.key);
    if (device.portPath.empty())
        return node;
    return QStringLiteral("%1 (%2)").arg(QString::fromStdString(device.portPath), node);
}

QString ambiguousChoiceMessage(const QString& choice, const QStringList& candidates)
{
    return QCoreApplication::translate(
               "kv3::ChosenTerminal",
               "The terminal chosen, \"%1\", names %2 terminals: %3; choose one by its port or its node")
        .arg(choice)
        .arg(candidates.size())
        .arg(candidates.join(QStringLiteral(", ")));
}

QString notTheTerminalMessage(const hid::HidDevice& device, const WantedDevice& wanted)
{
    const DeviceMismatch mismatch = deviceMismatch(device, wanted);
    QStringList fields;
    if (mismatch.vendorId)
        fields += QCoreApplication::translate("kv3::ChosenTerminal", "vendor ID");
    if (mismatch.productId)
        fields += QCoreApplication::translate("kv3::ChosenTerminal", "product ID");
    if (mismatch.productString)
        fields += QCoreApplication::translate("kv3::ChosenTerminal", "product string");
    const QString product =
        device.identity().productNameReadable
            ? QStringLiteral("\"%1\"").arg(device.ProductName())
            : QCoreApplication::translate("kv3::ChosenTerminal", "(product string unreadable)");
    return QCoreApplication::translate("kv3::ChosenTerminal",
                                       "%1 is not the terminal: %2 %3 differs from %4 \"%5\" in its %6")
        .arg(QString::fromStdString(device.identity().key),
             hex4(device.Attributes().VendorID) + QLatin1Char(':') + hex4(device.Attributes().ProductID),
             product, hex4(wanted.vendorId) + QLatin1Char(':') + hex4(wanted.productId), wanted.productName,
             fields.join(QStringLiteral(", ")));
}

QString notAHidNodeMessage(const QString& path)
{
    return QCoreApplication::translate(
               "kv3::ChosenTerminal",
               "%1 is not a HID device: no hidraw device of this system has it as its node")
        .arg(path);
}

} // namespace kv3
