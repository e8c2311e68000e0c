// SPDX-License-Identifier: GPL-3.0-or-later
// The test profile: the limit checks one value off either side, a profile file read
// whole, each value that cannot be right refused with its reason, and the settings
// that choose the profile in force.
#include "records/TestProfile.h"

#include "records/ProfileLimits.h"

#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

using namespace kv3;

namespace {

const QString kReplyKey = QStringLiteral("reply_ms");

// The profile's value of the step's reading, as text; none where it leaves it unchecked.
std::optional<QString> valueOf(const TestProfile& profile, const QString& step, const QString& key)
{
    const ProfileValue* value = profile.value(step, key);
    return value ? std::optional(value->text) : std::nullopt;
}

const QString kTrack2 = QStringLiteral(";1234567890123456=25121010000000000000?");

Measurement read(const QString& value)
{
    Measurement m;
    m.value = value;
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    if (isNumber)
        m.number = number;
    return m;
}

RecordedText noReason(const QString&, const QString&)
{
    return {};
}

TEST(Limit, EachPassesItsValueAndFailsOneOff)
{
    struct Case
    {
        const char* name;
        Limit limit;
        QString read;
        bool expected;
    };
    const QString track2 = QStringLiteral(";\\d{16}=\\d{20}\\?");
    const QString key = QStringLiteral("0123456789ABCDEF");
    for (const Case& c : {
             Case{"exact, the same text", Limit::exactly(kTrack2, noReason), kTrack2, true},
             Case{"exact, one character short", Limit::exactly(kTrack2, noReason), kTrack2.chopped(2) + u'?',
                  false},
             Case{"exact, one character other", Limit::exactly(kTrack2, noReason),
                  QString(kTrack2).replace(1, 1, u'2'), false},
             Case{"pattern, the whole text", Limit::matching(track2, noReason), kTrack2, true},
             Case{"pattern, one digit short", Limit::matching(track2, noReason), kTrack2.chopped(2) + u'?',
                  false},
             Case{"pattern, only part of the text", Limit::matching(QStringLiteral("\\d{16}"), noReason),
                  kTrack2, false},
             Case{"pattern, alternatives all anchored", Limit::matching(QStringLiteral("a|ab"), noReason),
                  QStringLiteral("ab"), true},
             // ^a|bc$ would take it: the anchors must hold the alternatives as one group.
             Case{"pattern, alternatives anchored as one", Limit::matching(QStringLiteral("a|bc"), noReason),
                  QStringLiteral("abc"), false},
             Case{"pattern, not a pattern", Limit::matching(QStringLiteral("(a"), noReason),
                  QStringLiteral("(a"), false},
             Case{"prefix, first bytes", Limit::beginsWith(QStringLiteral("01234567"), noReason), key, true},
             Case{"prefix, either case", Limit::beginsWith(QStringLiteral("0123456789abcd"), noReason), key,
                  true},
             Case{"prefix, one byte other", Limit::beginsWith(QStringLiteral("01234568"), noReason), key,
                  false},
             Case{"prefix, longer than the key", Limit::beginsWith(QStringLiteral("012345"), noReason),
                  QStringLiteral("0123"), false},
             Case{"reply, at the limit", Limit::atMost(300, QStringLiteral("ms"), noReason),
                  QStringLiteral("300"), true},
             Case{"reply, a millisecond early", Limit::atMost(300, QStringLiteral("ms"), noReason),
                  QStringLiteral("299"), true},
             Case{"reply, a millisecond late", Limit::atMost(300, QStringLiteral("ms"), noReason),
                  QStringLiteral("301"), false},
             Case{"reply, a hundredth late", Limit::atMost(300, QStringLiteral("ms"), noReason),
                  QStringLiteral("300.01"), false},
             Case{"reply, no number", Limit::atMost(300, QStringLiteral("ms"), noReason),
                  QStringLiteral("soon"), false},
         }) {
        EXPECT_EQ(c.limit.passes(read(c.read)), c.expected) << c.name;
    }
}

// What a record keeps of a limit and why a reading failed it, from the profile's own
// values, as the exports and the window read them back.
TEST(Limit, AProfilesLimitPrintsItselfAndGivesItsReason)
{
    TestProfile profile;
    profile.name = QStringLiteral("line-a");
    profile.set(step::kRfid, reading::kNumber, QStringLiteral("-1710082986"));
    profile.set(step::kCard, reading::kTrack2, QStringLiteral(";\\d+\\?"), true);
    profile.set(step::kIbutton, reading::kKey, QStringLiteral("0123"));
    profile.set(step::kCard, QStringLiteral("reply_ms"), QStringLiteral("1500"));
    struct Case
    {
        QString step;
        QString key;
        QString read;
        const char* text;
        const char* reason;
    };
    for (const Case& c : {
             Case{step::kRfid, QStringLiteral("number"), QStringLiteral("1"), "-1710082986",
                  "RFID card number: expected -1710082986, read 1"},
             Case{step::kCard, QStringLiteral("track2"), QStringLiteral(";1=2?"), "matches ;\\d+\\?",
                  "track 2: read ';1=2?', which does not match ';\\d+\\?'"},
             Case{step::kIbutton, QStringLiteral("key"), QStringLiteral("0223"), "begins with 0123",
                  "iButton key: expected 0123..., read 0223"},
             Case{step::kCard, QStringLiteral("reply_ms"), QStringLiteral("1500.25"), "<= 1500 ms",
                  "stripe reply after 1500.25 ms, limit 1500 ms"},
         }) {
        const std::optional<Limit> limit = limitOf(profile, c.step, c.key);
        ASSERT_TRUE(limit) << c.text;
        Measurement m = read(c.read);
        EXPECT_FALSE(limit->judge(m));
        EXPECT_EQ(m.limit.toStdString(), c.text);
        EXPECT_EQ(m.verdict, LimitVerdict::Fail);
        EXPECT_EQ(limit->reason(m).english().toStdString(), c.reason);
    }
    // What the profile leaves out, and a reading no profile limits, has no limit.
    EXPECT_FALSE(limitOf(profile, step::kRfid, u"card"));
    EXPECT_FALSE(limitOf(profile, step::kRfid, u"reply_ms"));
    EXPECT_FALSE(limitOf(profile, step::kCard, u"replies"));
    EXPECT_FALSE(limitOf(profile, step::kDrawer, u"drawer"));
}

QByteArray profileJson(const char* body)
{
    return QByteArray("{\"line-a\": ") + body + "}";
}

TEST(TestProfile, ReadsEveryLimitItNames)
{
    const ProfileRead read = profileFromJson(profileJson(R"({
        "description": "the test card of line A",
        "rfid": {"card": "9a123456", "reply_ms": 300},
        "stripe": {"track1": "%B1234567890123456^DEMO/CARD HOLDER^2512101000000000000?",
                   "track2_pattern": ";\\d{16}=\\d{20}\\?", "reply_ms": 1500},
        "ibutton": {"key": "0123", "reply_ms": 1}})"),
                                             QStringLiteral("line-a"), QStringLiteral("p.json"));
    ASSERT_TRUE(std::holds_alternative<TestProfile>(read))
        << std::get<ProfileProblem>(read).english().toStdString();
    const TestProfile& p = std::get<TestProfile>(read);
    EXPECT_EQ(p.name, QStringLiteral("line-a"));
    EXPECT_EQ(valueOf(p, step::kRfid, reading::kCard), QStringLiteral("9A123456"));
    EXPECT_FALSE(valueOf(p, step::kRfid, reading::kNumber));
    EXPECT_EQ(valueOf(p, step::kRfid, kReplyKey), QStringLiteral("300"));
    ASSERT_TRUE(p.value(step::kCard, reading::kTrack1) && p.value(step::kCard, reading::kTrack2));
    EXPECT_FALSE(p.value(step::kCard, reading::kTrack1)->pattern);
    EXPECT_TRUE(p.value(step::kCard, reading::kTrack2)->pattern);
    EXPECT_EQ(valueOf(p, step::kCard, reading::kTrack2), QStringLiteral(";\\d{16}=\\d{20}\\?"));
    EXPECT_FALSE(valueOf(p, step::kCard, reading::kTrack3));
    EXPECT_EQ(valueOf(p, step::kCard, kReplyKey), QStringLiteral("1500"));
    EXPECT_EQ(valueOf(p, step::kIbutton, reading::kKey), QStringLiteral("0123"));
    EXPECT_EQ(valueOf(p, step::kIbutton, kReplyKey), QStringLiteral("1"));

    // Left out, not checked: an empty profile is one in force that checks nothing.
    const ProfileRead empty = profileFromJson(profileJson(R"({"rfid": {"number": -1710082986}})"),
                                              QStringLiteral("line-a"), QStringLiteral("p.json"));
    ASSERT_TRUE(std::holds_alternative<TestProfile>(empty));
    EXPECT_EQ(valueOf(std::get<TestProfile>(empty), step::kRfid, reading::kNumber),
              QStringLiteral("-1710082986"));
    EXPECT_FALSE(valueOf(std::get<TestProfile>(empty), step::kRfid, kReplyKey));

    // The ends of what a reading can be are taken: the lowest card number, a key of a
    // whole reply.
    const ProfileRead ends =
        profileFromJson(profileJson(("{\"rfid\": {\"number\": -2147483648}, \"ibutton\": {\"key\": \"" +
                                     QByteArray(2 * kLongestHexBytes, 'a') + "\"}}")
                                        .constData()),
                        QStringLiteral("line-a"), QStringLiteral("p.json"));
    ASSERT_TRUE(std::holds_alternative<TestProfile>(ends))
        << std::get<ProfileProblem>(ends).english().toStdString();
    EXPECT_EQ(valueOf(std::get<TestProfile>(ends), step::kRfid, reading::kNumber),
              QString::number(std::numeric_limits<qint32>::min()));
    EXPECT_EQ(valueOf(std::get<TestProfile>(ends), step::kIbutton, reading::kKey),
              QString(2 * kLongestHexBytes, u'A'));
}

TEST(TestProfile, RefusesWhatCannotBeRight)
{
    struct Case
    {
        const char* json;
        const char* reason;
    };
    for (const Case& c : {
             Case{R"({"rfid": {"card": "9A12345"}})",
                  "profile line-a: the RFID card 9A12345 is not four bytes in hex"},
             Case{R"({"rfid": {"card": "9A12345G"}})", "the RFID card 9A12345G is not four bytes in hex"},
             Case{R"({"rfid": {"card": 12}})", "the RFID card 12 is not four bytes in hex"},
             Case{R"({"rfid": {"number": 2147483648}})",
                  "the RFID card number 2147483648 is not a whole number"},
             Case{R"({"rfid": {"number": 1.5}})", "the RFID card number 1.5 is not a whole number"},
             Case{R"({"rfid": {"card": "9A123456", "number": 1}})",
                  "rfid.card and rfid.number both name one reading"},
             Case{R"({"stripe": {"track2": ";12345=ABC?"}})",
                  "the text of track 2 holds 'A', which track 2 cannot hold"},
             Case{R"({"stripe": {"track1": "%Bcard?"}})",
                  "the text of track 1 holds 'c', which track 1 cannot hold"},
             Case{R"({"stripe": {"track3": 5}})", "stripe.track3 is not a text"},
             Case{R"({"stripe": {"track1_pattern": "(%B"}})",
                  "the pattern of track 1 is not a regular expression"},
             Case{R"({"stripe": {"track2": ";1?", "track2_pattern": ";1?"}})",
                  "stripe.track2 and stripe.track2_pattern both name one reading"},
             Case{R"({"ibutton": {"key": "012"}})", "the iButton key 012 is not whole bytes in hex"},
             Case{R"({"ibutton": {"key": "01XY"}})", "the iButton key 01XY is not whole bytes in hex"},
             Case{R"({"ibutton": {"reply_ms": -1}})",
                  "ibutton.reply_ms -1 is not a whole number of milliseconds"},
             Case{R"({"rfid": {"reply_ms": "300"}})",
                  "rfid.reply_ms 300 is not a whole number of milliseconds"},
             Case{R"({"stripe": {"reply-ms": 300}})",
                  "profile line-a: stripe.reply-ms is not a setting of a profile"},
             Case{R"({"barcode": {}})", "barcode is not a setting of a profile"},
             Case{R"({"rfid": "9A123456"})", "profile line-a: rfid is not a JSON object"},
             Case{R"({"stripe": {"track3": ";12=A?"}})",
                  "the text of track 3 holds 'A', which track 3 cannot hold"},
             Case{R"({"ibutton": {"reply_ms": 0}})",
                  "ibutton.reply_ms 0 is not a whole number of milliseconds, 1 or more"},
             Case{R"({"stripe": {"reply_ms": 1500.5}})",
                  "stripe.reply_ms 1500.5 is not a whole number of milliseconds"},
             Case{R"({"ibutton": {"key": ""}})", "profile line-a: the iButton key is empty"},
             Case{R"({"ibutton": {"key": "00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF)"
                  R"(00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF00"}})",
                  "is longer than the 64 bytes of a reply"},
             Case{R"({"rfid": {"card": "9A123456", "card": "0E123456"}})",
                  "profile line-a: rfid.card is given twice"},
             Case{R"({"rfid": {"c\u0061rd": "9A123456", "card": "0E123456"}})", "rfid.card is given twice"},
             Case{R"({"stripe": {}, "stripe": {"track1": "%B?"}})", "profile line-a: stripe is given twice"},
         }) {
        const ProfileRead read =
            profileFromJson(profileJson(c.json), QStringLiteral("line-a"), QStringLiteral("p.json"));
        ASSERT_TRUE(std::holds_alternative<ProfileProblem>(read)) << c.json;
        EXPECT_TRUE(std::get<ProfileProblem>(read).english().contains(QString::fromUtf8(c.reason)))
            << c.json << ": " << std::get<ProfileProblem>(read).english().toStdString();
    }
    // Faults of the file as a whole, whichever profile is chosen.
    struct FileCase
    {
        QByteArray json;
        const char* reason;
    };
    for (const FileCase& c : {
             FileCase{"[]", "the profile file p.json is not a JSON object of profiles: not an object"},
             FileCase{"\"line-a\"", "the profile file p.json is not a JSON object of profiles"},
             FileCase{R"({"line-a": {}, "line-a": {"rfid": {"reply_ms": 5}}})",
                      "the profile file p.json holds the profile line-a twice"},
             FileCase{
                 R"({"line-a": {}, "line-a\u200B": {}})",
                 "names a profile line-a<U+200B>, which holds an invisible or control character (U+200B)"},
             FileCase{R"({"line-a": {}, "line-\u202Ea": {}})", "(U+202E)"},
             FileCase{R"({"line-a": {}, "line-a\u0007": {}})", "(U+0007)"},
             FileCase{R"({"line-a": {}, "line-a\u034F": {}})", "(U+034F)"},
             FileCase{"{\"line-a\": {}, \"x\": \"" + QByteArray(kLargestProfileFile, 'x') + "\"}",
                      "the profile file p.json is larger than 1048576 bytes"},
         }) {
        const ProfileRead read = profileFromJson(c.json, QStringLiteral("line-a"), QStringLiteral("p.json"));
        ASSERT_TRUE(std::holds_alternative<ProfileProblem>(read)) << c.json.left(60).constData();
        EXPECT_TRUE(std::get<ProfileProblem>(read).english().contains(QString::fromUtf8(c.reason)))
            << std::get<ProfileProblem>(read).english().toStdString();
    }
    const ProfileRead missing = profileFromJson("{}", QStringLiteral("line-b"), QStringLiteral("p.json"));
    ASSERT_TRUE(std::holds_alternative<ProfileProblem>(missing));
    EXPECT_EQ(std::get<ProfileProblem>(missing).english(),
              QStringLiteral("the profile file p.json has no profile line-b"));
    const ProfileRead broken =
        profileFromJson("{\"line-a\": {", QStringLiteral("line-a"), QStringLiteral("p.json"));
    ASSERT_TRUE(std::holds_alternative<ProfileProblem>(broken));
    EXPECT_TRUE(std::get<ProfileProblem>(broken).english().startsWith(
        QStringLiteral("the profile file p.json is not a JSON object of profiles: ")));
}

TEST(TestProfile, TheSettingsChooseTheProfileAndItsFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("profiles.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"a": {"rfid": {"reply_ms": 300}}, "b": {"rfid": {"reply_ms": 500}}})");
    file.close();
    QSettings settings(dir.filePath(QStringLiteral("kv3-bench.ini")), QSettings::IniFormat);

    // No name: no profile in force, whatever the file.
    settings.setValue(kProfileFileKey, QStringLiteral("profiles.json"));
    const ProfileRead none = profileInForce(settings);
    ASSERT_TRUE(std::holds_alternative<TestProfile>(none));
    EXPECT_FALSE(std::get<TestProfile>(none).inForce());

    // The file is found beside the settings; the name given overrides the setting's.
    settings.setValue(kProfileKey, QStringLiteral("a"));
    settings.sync(); // on disk, as settings read from a file are
    for (const auto& [name, limit] :
         {std::pair{std::optional<QString>(), 300}, std::pair{std::optional(QStringLiteral("b")), 500}}) {
        const ProfileRead read = profileInForce(settings, name);
        ASSERT_TRUE(std::holds_alternative<TestProfile>(read));
        EXPECT_EQ(valueOf(std::get<TestProfile>(read), step::kRfid, kReplyKey), QString::number(limit));
    }

    settings.setValue(kProfileFileKey, QStringLiteral("elsewhere.json"));
    const ProfileRead unread = profileInForce(settings);
    ASSERT_TRUE(std::holds_alternative<ProfileProblem>(unread));
    EXPECT_TRUE(
        std::get<ProfileProblem>(unread).english().contains(QStringLiteral("elsewhere.json cannot be read")));

    settings.remove(kProfileFileKey);
    const ProfileRead noFile = profileInForce(settings);
    ASSERT_TRUE(std::holds_alternative<ProfileProblem>(noFile));
    EXPECT_EQ(std::get<ProfileProblem>(noFile).english(),
              QStringLiteral("profile a is chosen, but no profile file is set (station/profile_file)"));

    // A file far too large (sparse: 200 MB that take no disk) is refused from its first
    // megabyte, as is a device that never ends.
    QFile huge(dir.filePath(QStringLiteral("huge.json")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(200LL * 1024 * 1024));
    huge.close();
    QStringList tooLarge{huge.fileName()};
    if (QFileInfo::exists(QStringLiteral("/dev/zero")))
        tooLarge << QStringLiteral("/dev/zero");
    for (const QString& path : tooLarge) {
        const ProfileRead read = readProfile(path, QStringLiteral("a"));
        ASSERT_TRUE(std::holds_alternative<ProfileProblem>(read)) << path.toStdString();
        EXPECT_TRUE(std::get<ProfileProblem>(read).english().contains(QStringLiteral("is larger than")))
            << std::get<ProfileProblem>(read).english().toStdString();
    }
}

} // namespace
