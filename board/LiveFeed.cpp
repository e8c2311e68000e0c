#include "LiveFeed.h"

#include "line/LineConnection.h"
#include "line/ServerSchema.h"

#include <QSqlDriver>
#include <QSqlError>

namespace board {

LiveFeed::LiveFeed(kv3::LineConnection& connection, QObject* parent)
    : QObject(parent), m_connection(connection)
{
}

LiveFeed::~LiveFeed()
{
    if (m_listening)
        m_connection.database().driver()->unsubscribeFromNotification(kv3::kRunsChannel);
}

kv3::StoreStatus LiveFeed::start()
{
    QSqlDriver* driver = m_connection.database().driver();
    if (!driver->subscribeToNotification(kv3::kRunsChannel))
        return m_connection.fault(driver->lastError(), QStringLiteral("listen for new runs on"));
    m_listening = true;
    connect(driver, &QSqlDriver::notification, this,
            [this](const QString& name, QSqlDriver::NotificationSource, const QVariant& payload) {
                if (name == kv3::kRunsChannel)
                    emit runArrived(payload.toString());
            });
    return std::nullopt;
}

} // namespace board
