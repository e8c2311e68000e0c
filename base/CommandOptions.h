// SPDX-License-Identifier: GPL-3.0-or-later
// A program's or a command's options in one table: each option's name, the value it
// takes and its help, so that reading the arguments, the usage's synopsis and the
// help's list of options all come from the same definitions.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <variant>

namespace kv3 {

struct CommandOption
{
    QString name;  // as typed: "--repeat", "-o"
    QString value; // the value it takes, as the synopsis names it ("N"); empty: a switch
    // Its help, the lines after the name column (line breaks where they go); empty:
    // left out of the help list.
    QString help;
    // Takes the value (empty for a switch): returns what is wrong with it, empty when
    // it is taken.
    std::function<QString(const QString& value)> take;
    // What a missing value says; empty: "NAME needs a value".
    QString missing{};
    // Listed in the synopsis: not an option for testing the program itself, nor one the
    // usage names on a line of its own (--help, --version).
    bool inSynopsis = true;
};

// The usual takers: a switch sets into; a value goes into into, and an empty one is
// refused with empty (when empty is not itself empty).
std::function<QString(const QString&)> takeSwitch(bool& into);
std::function<QString(const QString&)> takeValue(QString& into, const QString& empty = {});

// What the arguments left besides the options, in order; or what is wrong with them.
using OptionsRead = std::variant<QStringList, QString>;

class CommandOptions
{
public:
    explicit CommandOptions(QList<CommandOption> options) : m_options(std::move(options)) {}

    // Reads arguments (argv[0] not among them): an option anywhere, its value the next
    // argument or after "=" ("--db=PATH"); after "--" every argument is a word. An
    // argument that starts with "-" and names no option is "unknown option ARG".
    OptionsRead read(const QStringList& arguments) const;

    // "[--repeat N] [--json] ...", wrapped before width columns, each further line
    // indented by indent blanks.
    QString synopsis(int indent, int width = 80) const;
    // One entry per option with help: "  --repeat N      runs the test N times", its
    // help's further lines under its first.
    QString help() const;

    const CommandOption* find(const QString& name) const;

private:
    QList<CommandOption> m_options;
};

// Writes text to the standard output (help, version): false, with the reason in
// *reason, when it cannot be written whole (a closed or full output).
bool writeStandardOutput(const QString& text, QString* reason = nullptr);

// A program's answer to --help or --version: 0 once text is written whole; otherwise
// "PROGRAM: cannot write the WHAT: REASON" on the standard error, and 2.
int answerStandardOutput(const char* program, const QString& text, const char* what);

// --version, else --help or -h, anywhere among a program's words, answered as above
// (the help made only then): its exit status; none when neither is asked for.
std::optional<int> answerVersionOrHelp(const char* program, const QStringList& words,
                                       const std::function<QString()>& help);

} // namespace kv3
