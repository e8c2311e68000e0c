// SPDX-License-Identifier: GPL-3.0-or-later
// The station runner's command line for a test (its other commands are in Commands.h).
#pragma once

#include "UsageError.h"
#include "printing/PrinterCommands.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace station {

enum class TestKind
{
    Reader, // a reader test (procedures/ReaderTests.h), named by Options::name
    Display,
    Drawer,
    Cut,
    Picture,
    Auto
};

struct Options
{
    TestKind test = TestKind::Reader;
    QString name;   // as typed: "rfid", "drawer", ...
    QString text;   // display: the line to show
    int drawer = 0; // drawer, and the drawer that auto opens
    kv3::CutMode cut = kv3::CutMode::Full;
    QString picture; // picture: the bitmap file
    int repeat = 1;
    bool json = false;
    bool demo = false;
    bool demoSilent = false; // the simulated terminal with nothing presented
    bool printLog = false;   // auto: hand the saved log to the default printer
    double timeScale = 1.0;
    // Several units at one station: the terminal (port path, serial number or node) and
    // the raw printer queue of this fixture. None: the settings' choice.
    std::optional<QString> terminal;
    std::optional<QString> printer;
    // Every fixture of the station at once, from this fixtures file (FixturesFile.h),
    // each with its own terminal, printer, serial and profile. None: one runner.
    std::optional<QString> fixtures;
    // The test profile in force, by name. None: the setting station/profile.
    std::optional<QString> profile;
    // The test records: each run is kept unless noRecord. Empty: the settings' choice.
    std::optional<QString> serial; // not given: the runs have no unit
    std::optional<QString> operatorName;
    QString database;
    bool noRecord = false;
};

// The options, or what is wrong with the arguments (argv[0] is the program).
std::variant<Options, UsageError> parseOptions(const QStringList& arguments);

QString usageText();
QString helpText();

} // namespace station
