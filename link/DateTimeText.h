// SPDX-License-Identifier: GPL-3.0-or-later
// The date-time text of the report log and the automatic test log.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace kv3 {

// Local date and time in the locale's short date format, a blank and its long time
// format; only the date at exactly midnight.
QString dateTimeText(const QDateTime& when = QDateTime::currentDateTime(),
                     const QLocale& locale = QLocale::system());

// The locale's long time format as a bench log shows it: wall-clock time without the
// time-zone name and the brackets or separator that held it, and every pattern letter
// that QLocale does not format (CLDR's day period "B") turned into the AM/PM marker
// or dropped, so that no stray letter shows.
QString longTimeFormatWithoutZone(const QLocale& locale);

} // namespace kv3
