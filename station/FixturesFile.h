// SPDX-License-Identifier: GPL-3.0-or-later
// The station's fixtures file for kv3-test --fixtures: one fixture a line,
// "NAME TERMINAL PRINTER SERIAL [PROFILE]", fields apart by blanks or tabs; "-" for
// PRINTER and PROFILE takes the setting's, for SERIAL no unit. Blank lines and lines
// that begin with "#" are skipped. Every line is read, the last one without its newline
// too; a line may end in CR LF. A line that cannot be a fixture refuses the whole file,
// with its number, before any fixture runs.
#pragma once

#include "UsageError.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace station {

// At most this many fixtures, each a runner process of its own.
inline constexpr int kMaxFixtures = 64;
// A larger file is no fixtures file.
inline constexpr qsizetype kMaxFixturesFileBytes = 1 << 20;

struct Fixture
{
    QString name;                   // its folder below the current one, and its name in the results
    QString terminal;               // a port path, USB serial number or node, as "kv3-hid list" shows them
    std::optional<QString> printer; // none: the setting station/printer, else "Norim Printer"
    std::optional<QString> serial;  // none: the runs have no unit
    std::optional<QString> profile; // none: the setting station/profile
    int line = 0;                   // where it stands in the file, from 1
};

// The fixtures of the file's bytes, or what is wrong, as "line N: why".
std::variant<QList<Fixture>, UsageError> parseFixtures(QByteArrayView bytes);
// The same of a file, the errors as "FILE, line N: why" (or why it cannot be read).
std::variant<QList<Fixture>, UsageError> readFixturesFile(const QString& path);

} // namespace station
