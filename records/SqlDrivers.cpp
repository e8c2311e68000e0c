// SPDX-License-Identifier: GPL-3.0-or-later
#include "SqlDrivers.h"

#include <QSqlDatabase>
#include <QStringList>
#include <mutex>

namespace kv3 {

bool sqlDriverAvailable(const QString& driver)
{
    static std::once_flag listed;
    std::call_once(listed, [] { (void)QSqlDatabase::drivers(); });
    return QSqlDatabase::isDriverAvailable(driver);
}

} // namespace kv3
