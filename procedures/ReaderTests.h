// SPDX-License-Identifier: GPL-3.0-or-later
// The reader tests, by their names in the catalog (records/TestCatalog.h): what the
// station runner and the automatic test run for each, the line the automatic test's log
// begins it with, and how the runner's help describes it. Everything else about a
// reader test follows from its catalog entry and its result (Results.h).
// The list is made by the build from the reader procedures procedures/CMakeLists.txt
// names (ReaderTestList.cpp.in): a procedure is a reader test by being listed there.
// Errors: a name no reader test has gives nullptr.
#pragma once

#include "Results.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace kv3 {

class Prompt;
class Terminal;

struct ReaderTest
{
    const QString* name;                                 // the catalog's
    QString logTitle;                                    // "RFID读取>>"
    QStringList help;                                    // the runner's help, a line each
    std::function<ReaderResult(Terminal&, Prompt&)> run; // runs its procedure once
};

// A reader procedure as a reader test: its result's test, its kLogTitle and kHelp.
template <class Procedure> ReaderTest readerTestOf()
{
    return {&Procedure::Result::test(), Procedure::kLogTitle, Procedure::kHelp,
            [](Terminal& terminal, Prompt& prompt) { return Procedure(terminal, prompt).run().reading(); }};
}

// Every reader test, in the order the build lists them (the catalog's is the one shown).
const QList<ReaderTest>& readerTests();
const ReaderTest* findReaderTest(QStringView name);

} // namespace kv3
