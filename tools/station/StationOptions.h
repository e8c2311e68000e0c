// SPDX-License-Identifier: GPL-3.0-or-later
// The station runner's command line.
#pragma once

#include "printing/PrinterCommands.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace station {

enum class TestKind
{
    Rfid,
    Card,
    Ibutton,
    Display,
    Drawer,
    Cut,
    Picture,
    Auto
};

struct Options
{
    TestKind test = TestKind::Rfid;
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
    // The test records: each run is kept unless noRecord. Empty: the settings' choice.
    QString serial;
    std::optional<QString> operatorName;
    QString database;
    bool noRecord = false;
};

struct UsageError
{
    QString message;
};

// The options, or what is wrong with the arguments (argv[0] is the program).
std::variant<Options, UsageError> parseOptions(const QStringList& arguments);

// The records' own commands, "kv3-test history ..." and "kv3-test export ...": the
// command's name when arguments[1] is one.
std::optional<QString> recordsCommand(const QStringList& arguments);

QString usageText();
QString helpText();

} // namespace station
