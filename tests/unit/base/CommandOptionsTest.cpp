// SPDX-License-Identifier: GPL-3.0-or-later
// One table of options read from the arguments and printed as the synopsis and the
// help: values after the option or after "=", the words between them kept in order,
// and every misuse named.
#include "base/CommandOptions.h"

#include <gtest/gtest.h>

using namespace kv3;

namespace {

struct Taken
{
    QString db;
    bool json = false;
};

CommandOptions options(Taken& taken)
{
    return CommandOptions({
        {QStringLiteral("--db"), QStringLiteral("PATH"), QStringLiteral("the database\nof the records"),
         [&](const QString& value) {
             if (value.isEmpty())
                 return QStringLiteral("--db needs a path");
             taken.db = value;
             return QString();
         },
         QStringLiteral("--db needs a path")},
        {QStringLiteral("--json"),
         {},
         QStringLiteral("JSON"),
         [&](const QString&) {
             taken.json = true;
             return QString();
         }},
        {QStringLiteral("--a-long-option-name"), QStringLiteral("VALUE"), QStringLiteral("its help"), {}},
        {QStringLiteral("--help"), {}, QStringLiteral("this text"), {}, {}, false},
    });
}

TEST(CommandOptions, ReadsValuesAndWordsAndNamesEachMisuse)
{
    struct Case
    {
        QStringList arguments;
        QString problem; // empty: read
        QStringList words;
        QString db;
        bool json;
    };
    const QString none;
    for (const Case& c : {
             Case{{"a", "--db", "x.sqlite", "b"}, none, {"a", "b"}, "x.sqlite", false},
             Case{{"--db=x=y", "--json"}, none, {}, "x=y", true},
             Case{{"--json", "--", "--db", "-q"}, none, {"--db", "-q"}, "", true},
             Case{{"-"}, none, {"-"}, "", false},
             Case{{"--db"}, "--db needs a path", {}, "", false},
             Case{{"--db", ""}, "--db needs a path", {}, "", false},
             Case{{"--db="}, "--db needs a path", {}, "", false},
             Case{{"--a-long-option-name"}, "--a-long-option-name needs a value", {}, "", false},
             Case{{"--json=yes"}, "--json takes no value", {}, "", false},
             Case{{"--bogus", "--db", "x"}, "unknown option --bogus", {}, "", false},
             Case{{"--bogus=1"}, "unknown option --bogus=1", {}, "", false},
             Case{{"-x"}, "unknown option -x", {}, "", false},
         }) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        Taken taken;
        const OptionsRead read = options(taken).read(c.arguments);
        if (!c.problem.isEmpty()) {
            ASSERT_TRUE(std::holds_alternative<QString>(read));
            EXPECT_EQ(std::get<QString>(read), c.problem);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<QStringList>(read)) << std::get<QString>(read).toStdString();
        EXPECT_EQ(std::get<QStringList>(read), c.words);
        EXPECT_EQ(taken.db, c.db);
        EXPECT_EQ(taken.json, c.json);
    }
}

TEST(CommandOptions, TheSynopsisAndTheHelpComeFromTheTable)
{
    Taken taken;
    const CommandOptions table = options(taken);
    EXPECT_EQ(table.synopsis(4), QStringLiteral("[--db PATH] [--json] [--a-long-option-name VALUE]"));
    EXPECT_EQ(table.synopsis(4, 30),
              QStringLiteral("[--db PATH] [--json]\n    [--a-long-option-name VALUE]"));
    EXPECT_EQ(table.help(), QStringLiteral("  --db PATH       the database\n"
                                           "                  of the records\n"
                                           "  --json          JSON\n"
                                           "  --a-long-option-name VALUE\n"
                                           "                  its help\n"
                                           "  --help          this text\n"));
}

} // namespace
