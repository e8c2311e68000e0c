// SPDX-License-Identifier: GPL-3.0-or-later
#include "StationOptions.h"

#include "Commands.h"
#include "base/CommandOptions.h"
#include "procedures/ReaderTests.h"
#include "records/TestCatalog.h"

namespace station {

namespace {

std::optional<int> positiveNumber(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 1)
        return std::nullopt;
    return value;
}

// Each command's usage, as more lines of the runner's.
QString commandLines()
{
    QString lines;
    for (const Command& command : commands())
        lines += QStringLiteral("       ") + command.usage + u'\n';
    return lines;
}

// The tests the runner runs, by their names in the catalog, with what follows the name
// on the command line and the help's lines of it: every reader test (ReaderTests.h),
// and these, which take what they do from the command line.
struct RunnerTest
{
    QString name;
    TestKind kind;
    QString arguments; // as the usage shows them
    QStringList help;  // a line each
    QString note = {}; // a line of the help after it, of the tests before it
};

const QList<RunnerTest>& otherTests()
{
    static const QList<RunnerTest> all{
        {kv3::step::kDisplay,
         TestKind::Display,
         QStringLiteral("[TEXT]"),
         {QStringLiteral("shows TEXT (the first argument after it, may be empty) on the"),
          QStringLiteral("customer display; passes when the frame was sent")}},
        {kv3::step::kDrawer,
         TestKind::Drawer,
         QStringLiteral("0|1"),
         {QStringLiteral("opens that cash drawer through the printer \"Norim Printer\"")}},
        {kv3::step::kCut,
         TestKind::Cut,
         QStringLiteral("full|half"),
         {QStringLiteral("cuts the paper through \"Norim Printer\"")}},
        {kv3::step::kPicture,
         TestKind::Picture,
         QStringLiteral("FILE"),
         {QStringLiteral("cuts (full) and prints the bitmap FILE on the default printer, one"),
          QStringLiteral("printer dot per picture pixel")},
         QStringLiteral("drawer, cut and picture pass when the print server accepted the job.")},
        {kv3::kAutoTest, TestKind::Auto, {}, {}},
    };
    return all;
}

// "rfid, card and ..." as the catalog lists the automatic test's readers, in turn.
QString autoReaders()
{
    QStringList readers;
    for (const QString& step : kv3::autoSteps()) {
        if (kv3::findReaderTest(step))
            readers += step;
    }
    const QString last = readers.takeLast();
    return readers.isEmpty() ? last : readers.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// Every test the runner runs, in the catalog's order.
const QList<RunnerTest>& runnerTests()
{
    static const QList<RunnerTest> all = [] {
        QList<RunnerTest> tests;
        for (const kv3::TestEntry& entry : kv3::testCatalog()) {
            if (const kv3::ReaderTest* reader = kv3::findReaderTest(entry.name)) {
                tests.append({entry.name, TestKind::Reader, {}, reader->help});
                continue;
            }
            for (RunnerTest test : otherTests()) {
                if (test.name != entry.name)
                    continue;
                if (test.kind == TestKind::Auto)
                    test.help = {
                        QStringLiteral("the automatic test: %1 in turn, then a drawer;").arg(autoReaders()),
                        QStringLiteral("appends to the log file \"自动测试.txt\" in the current folder and"),
                        QStringLiteral("rewrites it after each run; passes when every step passed")};
                tests.append(test);
            }
        }
        return tests;
    }();
    return all;
}

const RunnerTest* findRunnerTest(QStringView name)
{
    for (const RunnerTest& test : runnerTests()) {
        if (test.name == name)
            return &test;
    }
    return nullptr;
}

// "rfid|card|...|auto", in the catalog's order.
QString testWords()
{
    QStringList words;
    for (const RunnerTest& test : runnerTests())
        words += test.arguments.isEmpty() ? test.name : test.name + u' ' + test.arguments;
    return words.join(u'|');
}

// The help's lines of each test: its words, then its lines beside them.
QString testsHelp()
{
    QString help;
    for (const RunnerTest& test : runnerTests()) {
        const QString words = test.arguments.isEmpty() ? test.name : test.name + u' ' + test.arguments;
        for (qsizetype i = 0; i < test.help.size(); ++i)
            help +=
                QStringLiteral("  ") + (i == 0 ? words : QString()).leftJustified(16) + test.help[i] + u'\n';
        if (!test.note.isEmpty())
            help += QStringLiteral("  ") + test.note + u'\n';
    }
    return help;
}

// The options of a test run, each taking its value into options; drawerOption keeps
// the drawer --drawer names, which "drawer N" must not contradict.
kv3::CommandOptions testOptions(Options& options, std::optional<int>& drawerOption)
{
    const auto text = [](std::optional<QString>& into, QString needs) {
        return [&into, needs](const QString& value) {
            if (value.isEmpty())
                return needs;
            into = value;
            return QString();
        };
    };
    const auto flag = [](bool& into) {
        return [&into](const QString&) {
            into = true;
            return QString();
        };
    };
    return kv3::CommandOptions({
        {QStringLiteral("--repeat"), QStringLiteral("N"), QStringLiteral("runs the test N times (default 1)"),
         [&](const QString& value) {
             const auto n = positiveNumber(value);
             if (!n)
                 return QStringLiteral("--repeat needs a whole number of at least 1");
             options.repeat = *n;
             return QString();
         },
         QStringLiteral("--repeat needs a whole number of at least 1")},
        {QStringLiteral("--json"),
         {},
         QStringLiteral(R"(prints one JSON object per run on standard output: test, start
(ISO 8601 with its UTC offset), duration_ms, passed, reason (for a
failure), error (for a run the station could not finish) and the
result fields (card number and its decimal value, the three tracks,
the key bytes, the requests written and the replies counted); with a
profile in force also "profile" and "limits", each measurement the
profile checked: step, measurement, value, limit and verdict ("pass"
or "fail"); then
{"summary":{"passed":N,"failed":M,"interrupted":false}} as the last
line, also after a signal: a stream without it was cut off.
Without it: one readable line per run and "N passed, M failed".)"),
         flag(options.json)},
        {QStringLiteral("--demo"),
         {},
         QStringLiteral(R"(uses the simulated terminal instead of the real one (as KV3_DEMO=1
does for the window); the printer is still the real one)"),
         flag(options.demo)},
        {QStringLiteral("--demo=silent"),
         {},
         QStringLiteral(R"(the simulated terminal with no card or key presented: every reader
test waits its full time and fails)"),
         [&](const QString&) {
             options.demo = true;
             options.demoSilent = true;
             return QString();
         }},
        {QStringLiteral("--drawer"), QStringLiteral("0|1"),
         QStringLiteral(R"(the drawer that auto opens (default 0); with "drawer N" it must
name the same drawer)"),
         [&](const QString& value) {
             if (value != QLatin1String("0") && value != QLatin1String("1"))
                 return QStringLiteral("--drawer needs 0 or 1");
             options.drawer = value.toInt();
             drawerOption = options.drawer;
             return QString();
         },
         QStringLiteral("--drawer needs 0 or 1")},
        {QStringLiteral("--print-log"),
         {},
         QStringLiteral(R"(auto: also sends the saved log file to the default printer, as the
window does, and waits until the print server has taken it)"),
         flag(options.printLog)},
        {QStringLiteral("--time-scale"), QStringLiteral("F"),
         QStringLiteral(R"(multiplies every time-out and the demo terminal's delays by F
(for testing the runner itself))"),
         [&](const QString& value) {
             bool ok = false;
             const double scale = value.toDouble(&ok);
             if (!ok || !(scale > 0.0) || scale > 1000.0)
                 return QStringLiteral("--time-scale needs a number above 0");
             options.timeScale = scale;
             return QString();
         },
         QStringLiteral("--time-scale needs a number above 0"), false},
        {QStringLiteral("--serial"), QStringLiteral("SN"),
         QStringLiteral(R"(the unit's serial, kept with each run's record; checked against
the setting records/serialPattern when there is one; without it
the runs have no unit, refused when records/serialRequired is
true (as it is by default when there is a pattern))"),
         [&](const QString& value) {
             options.serial = value;
             return QString();
         },
         QStringLiteral("--serial needs a serial")},
        {QStringLiteral("--operator"), QStringLiteral("NAME"),
         QStringLiteral(R"(who tests (default: the setting records/operator, else the login
name))"),
         [&](const QString& value) {
             options.operatorName = value;
             return QString();
         },
         QStringLiteral("--operator needs a name")},
        {QStringLiteral("--db"), QStringLiteral("PATH"),
         QStringLiteral(R"(the records' database (default: the setting records/database,
else records.sqlite in the user's data folder))"),
         [&](const QString& value) {
             if (value.isEmpty())
                 return QStringLiteral("--db needs a path");
             options.database = value;
             return QString();
         },
         QStringLiteral("--db needs a path")},
        {QStringLiteral("--no-record"), {}, QStringLiteral("keeps no record"), flag(options.noRecord)},
        {QStringLiteral("--terminal"), QStringLiteral("PORT|SERIAL|NODE"),
         QStringLiteral(R"(tests only that terminal: its USB port path (1-2.3), its USB serial
number string or its node (/dev/hidraw3), as "kv3-hid list" shows
them (default: the setting station/terminal, else the first
terminal found that no other process has checked out); with
several terminals attached, or one chosen, the terminal in use is
named on standard error and as "terminal" in each JSON object)"),
         text(options.terminal, QStringLiteral("--terminal needs a name")),
         QStringLiteral("--terminal needs a name")},
        {QStringLiteral("--printer"), QStringLiteral("QUEUE"),
         QStringLiteral(R"(the raw printer queue of drawer, cut and auto (default: the setting
station/printer, else "Norim Printer"))"),
         text(options.printer, QStringLiteral("--printer needs a name")),
         QStringLiteral("--printer needs a name")},
        {QStringLiteral("--profile"), QStringLiteral("NAME"),
         QStringLiteral(R"(judges the readings by the test profile NAME (default: the setting
station/profile; none when neither names one) from the profile file
the setting station/profile_file names (docs/profiles.md): the RFID
card, the three tracks, the key's first bytes and each reader's
reply time; a reading outside its limit fails the test, with the
measurement named in the reason. A profile that cannot be read, or
that names a value no reading can have, is refused before anything
is sent (exit status 2))"),
         text(options.profile, QStringLiteral("--profile needs a name")),
         QStringLiteral("--profile needs a name")},
        {QStringLiteral("--fixtures"), QStringLiteral("FILE"),
         QStringLiteral(R"(tests every fixture of the station at once, one runner each, in a
folder of its own named after the fixture below the current one;
FILE has a fixture a line: "NAME TERMINAL PRINTER SERIAL [PROFILE]",
fields apart by blanks or tabs, "-" for the setting's printer or
profile and for no serial; blank lines and "#" lines are skipped. A
line that is no fixture refuses the file, with its number, before
any runs (exit status 2). Prints a line per fixture (its runs, its
exit status and why it failed) and "N fixtures: P passed, F failed";
with --json each runner's runs as they come, each with "fixture",
then {"fixture":..,"exit_status":..,"summary":{..}} per fixture and
{"summary":{"fixtures":N,"fixtures_passed":P,"fixtures_failed":F,
"passed":..,"failed":..,"interrupted":..}}. Each runner's prompts
and messages go to run.log in its folder. The exit status is the
worst of the fixtures'. --terminal, --printer, --serial and
--profile are the file's, not the command line's)"),
         text(options.fixtures, QStringLiteral("--fixtures needs a file")),
         QStringLiteral("--fixtures needs a file")},
        {QStringLiteral("--help"), {}, QStringLiteral("shows this text"), {}, {}, false},
        {QStringLiteral("--version"), {}, QStringLiteral("shows the version"), {}, {}, false},
    });
}

} // namespace

QString usageText()
{
    Options options;
    std::optional<int> drawer;
    return QStringLiteral("Usage: kv3-test ") + testOptions(options, drawer).synopsis(16, 90) +
           QStringLiteral("\n                ") + testWords() + u'\n' + commandLines() +
           QStringLiteral("       kv3-test --help | --version\n");
}

QString helpText()
{
    Options options;
    std::optional<int> drawer;
    return usageText() + QStringLiteral(R"(
Runs one test of the KV3 terminal or its printer, with the same requests, time-outs,
retries and prompt texts as the window, and reports pass or fail.

Tests:
)") + testsHelp() +
           QStringLiteral(R"(
Options:
)") + testOptions(options, drawer).help() +
           QStringLiteral(R"(
Records: each run is kept as a test record (serial, operator, station, version,
production or demo, each step with its outcome and readings), each step committed
as it ends. The settings are in ~/.config/kv3-bench/kv3-bench.conf, under [records]:
station, operator, database, serialPattern, serialRequired. With records/server set,
each run also tells the line's server that the station is testing, then idle, and
that it is alive every heartbeatInterval seconds (30) while it runs.
  history SN      the unit's runs, newest first, one line each (--json: one JSON
                  object each, with its steps); exit status 1 when it has none
  export          the runs as JUnit XML, CSV (UTF-8 with a byte-order mark) or JSON
                  lines, oldest first, on standard output or into FILE; --since and
                  --until take dates (YYYY-MM-DD) on each station's own calendar
  sync            sends the finished runs not yet on the line's server (the setting
                  records/server, a postgresql:// URI without a password; the password
                  comes from ~/.pgpass or PGPASSFILE) and says how many went;
                  --status only says how many wait (the backlog). Runs recorded
                  under another station's name (before records/station was set)
                  are held back and named, exit status 1: --reassign gives them
                  this station's name and sends them, --set-aside keeps them off
                  the server for good, --from STATION only those of one name; each
                  change is recorded in the file
  stats           the control chart of each station's reader reply times: baseline,
                  centre, limits, Cpk against the profile's limit, and the run rules'
                  signals with their runs (--json: one JSON object); --baseline
                  chooses and keeps new limits; exit status 1 while a signal is open
  server-setup URI [--line NAME]
                  makes or updates the line server's tables and roles; --line names
                  the line, and every run on its server carries the name
  server-add-station URI NAME
                  makes the station's login role with a new password and prints the
                  line for the station's password file
  server-archive URI --older-than MONTHS | --before YYYY-MM | --restore YYYY-MM | --list
                  moves the line server's months before the last MONTHS (or before
                  YYYY-MM) out of its live tables into the schema archive, brings
                  an archived month back, or lists the archived months
  plant-setup PLANT-URI LINE-URI...
                  the plant's server receives every run of each line's server by
                  logical replication: a publication and the role kv3_replication
                  (--role NAME), its password from ~/.pgpass or PGPASSFILE, on each
                  line, a subscription per line on the plant; again: nothing changes

A reply counts only when it answers the test's own request: one that came before
the test wrote its first request (an earlier run's late answer), or that has the
shape of another reader's answer, is traced and never taken as this test's result.

The prompt texts go to standard error with the time left; a reply ends the wait as
in the window. Ctrl+C, SIGTERM and SIGHUP end the wait under way, check the terminal
in and print the summary of the runs so far; a log file being saved is finished
first. A second signal ends the program at once.

auto keeps the folder's log file for as long as it runs: a second kv3-test or window
started on the same folder stops at once, naming the process that holds it.

Exit status:
  0    every run passed
  1    a run failed (a reading outside its profile's limit among the reasons)
  2    a usage error; or a station that is not ready: a missing terminal or printer
       (with the window's message), a log file that cannot be saved or printed, a
       log file held by another process, a picture that cannot be loaded; the run it
       ended is reported first, as failed, with what its steps found and the reason;
       or results that cannot be written (a full disk, a closed output), with the
       system's reason on standard error; or a test profile refused, before any
       run; or a run whose record could not be kept (the database cannot be opened
       or written): the results are printed as usual and the reason goes to
       standard error
  128+N after signal N: 130 after Ctrl+C, 143 after SIGTERM, 129 after SIGHUP
)");
}

std::variant<Options, UsageError> parseOptions(const QStringList& arguments)
{
    Options options;
    std::optional<int> drawerOption;
    const kv3::OptionsRead read = testOptions(options, drawerOption).read(arguments.mid(1));
    if (const auto* problem = std::get_if<QString>(&read))
        return UsageError{*problem};
    QStringList words = std::get<QStringList>(read);
    if (options.fixtures && (options.terminal || options.printer || options.serial || options.profile))
        return UsageError{
            QStringLiteral("with --fixtures, each fixture's terminal, printer, serial and profile "
                           "are in its line of the fixtures file")};
    if (words.isEmpty())
        return UsageError{QStringLiteral("which test?")};
    options.name = words.takeFirst();
    const QString& name = options.name;
    auto noMore = [&]() -> std::optional<UsageError> {
        if (!words.isEmpty())
            return UsageError{QStringLiteral("%1 takes no argument %2").arg(name, words.first())};
        return std::nullopt;
    };
    const RunnerTest* test = findRunnerTest(name);
    if (!test)
        return UsageError{QStringLiteral("unknown test %1").arg(name)};
    options.test = test->kind;
    switch (test->kind) {
    case TestKind::Reader:
    case TestKind::Auto:
        if (auto error = noMore())
            return *error;
        break;
    case TestKind::Display:
        if (words.size() > 1)
            return UsageError{QStringLiteral("display takes one TEXT (quote it)")};
        options.text = words.value(0);
        break;
    case TestKind::Drawer:
        if (words.size() != 1 || (words[0] != QLatin1String("0") && words[0] != QLatin1String("1")))
            return UsageError{QStringLiteral("drawer needs 0 or 1")};
        options.drawer = words[0].toInt();
        if (drawerOption && *drawerOption != options.drawer)
            return UsageError{
                QStringLiteral("--drawer %1 contradicts drawer %2").arg(*drawerOption).arg(options.drawer)};
        break;
    case TestKind::Cut:
        if (words.size() != 1 || (words[0] != QLatin1String("full") && words[0] != QLatin1String("half")))
            return UsageError{QStringLiteral("cut needs full or half")};
        options.cut = words[0] == QLatin1String("full") ? kv3::CutMode::Full : kv3::CutMode::Half;
        break;
    case TestKind::Picture:
        if (words.size() != 1 || words[0].isEmpty())
            return UsageError{QStringLiteral("picture needs a FILE")};
        options.picture = words[0];
        break;
    }
    return options;
}

} // namespace station
