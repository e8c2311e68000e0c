// SPDX-License-Identifier: GPL-3.0-or-later
// The code that reveals the report log panel when it is the first line of the
// automatic test log. Kept as a setting (QSettings, key "reportLog/accessCode",
// default "302718") so that each site can choose its own.
#pragma once

#include <QString>

namespace kv3 {

inline const QString kAccessCodeKey = QStringLiteral("reportLog/accessCode");
inline const QString kDefaultAccessCode = QStringLiteral("302718");

QString accessCode();
// True when the log's first line (its text up to the first line break) equals the
// code exactly. Compares in time independent of where the texts differ.
bool firstLineIsAccessCode(const QString& logText, const QString& code);

} // namespace kv3
