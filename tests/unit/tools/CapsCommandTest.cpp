// SPDX-License-Identifier: GPL-3.0-or-later
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct ToolRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun runCaps(const QStringList& arguments)
{
    QProcess tool;
    tool.start(KV3_HID_TOOL, QStringList{"caps"} + arguments);
    EXPECT_TRUE(tool.waitForFinished(30000)) << "kv3-hid did not finish";
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            QString::fromUtf8(tool.readAllStandardOutput()), QString::fromUtf8(tool.readAllStandardError())};
}

QString fixture(const char* name)
{
    return QStringLiteral(KV3_DESCRIPTOR_DIR "/") + QString::fromUtf8(name);
}

// Records of the mouse collection and the vendor collection of two-collections.bin.
#define MOUSE_RECORDS                                                                                        \
    R"([{"report_id":1,"report_count":1,"bit_size":8,"usage_page":1,"is_range":false,"usage":49},)"          \
    R"({"report_id":1,"report_count":1,"bit_size":8,"usage_page":1,"is_range":false,"usage":48}])"
#define VENDOR_RECORDS                                                                                       \
    R"([{"report_id":2,"report_count":4,"bit_size":8,"usage_page":65280,"is_range":true,)"                   \
    R"("usage_min":32,"usage_max":35}])"

TEST(CapsCommand, PrintsLayoutOfADescriptorFile)
{
    struct Case
    {
        const char* file;
        const char* json;
    };
    const Case cases[] = {
        {"vendor-three-reports.bin",
         R"({"input_report_byte_length":65,"output_report_byte_length":41,"feature_report_byte_length":0,)"
         R"("value_caps":{"input":[{"report_id":3,"report_count":64,"bit_size":8,"usage_page":65280,)"
         R"("is_range":false,"usage":4}],"output":[{"report_id":1,"report_count":8,"bit_size":8,)"
         R"("usage_page":65280,"is_range":false,"usage":2},{"report_id":2,"report_count":40,"bit_size":8,)"
         R"("usage_page":65280,"is_range":false,"usage":3}],"feature":[]}})"},
        {"two-collections.bin",
         R"({"input_report_byte_length":3,"output_report_byte_length":0,"feature_report_byte_length":5,)"
         R"("value_caps":{"input":)" MOUSE_RECORDS R"(,"output":[],"feature":)" VENDOR_RECORDS R"(},)"
         R"("collections":[)"
         R"({"input_report_byte_length":3,"output_report_byte_length":0,"feature_report_byte_length":0,)"
         R"("value_caps":{"input":)" MOUSE_RECORDS R"(,"output":[],"feature":[]},"usage_page":1,"usage":2},)"
         R"({"input_report_byte_length":0,"output_report_byte_length":0,"feature_report_byte_length":5,)"
         R"("value_caps":{"input":[],"output":[],"feature":)" VENDOR_RECORDS
         R"(},"usage_page":65280,"usage":1}]})"},
    };
    for (const Case& c : cases) {
        const ToolRun run = runCaps({fixture(c.file)});
        EXPECT_EQ(run.exitCode, 0) << c.file << ": " << run.err.toStdString();
        EXPECT_EQ(run.out.toStdString(), std::string(c.json) + "\n") << c.file;
        EXPECT_TRUE(run.err.isEmpty()) << c.file;
    }
}

TEST(CapsCommand, RefusesWithStatus2)
{
    struct Case
    {
        const char* name;
        QStringList arguments;
        const char* errorPart;
    };
    const Case cases[] = {
        {"malformed descriptor", {fixture("truncated.bin")}, "at offset 11"},
        {"missing file", {fixture("no-such-file.bin")}, "no-such-file.bin"},
        {"no argument", {}, "Usage: kv3-hid caps FILE"},
        {"two arguments", {fixture("truncated.bin"), fixture("truncated.bin")}, "Usage: kv3-hid caps FILE"},
    };
    for (const Case& c : cases) {
        const ToolRun run = runCaps(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.name;
        EXPECT_TRUE(run.out.isEmpty()) << c.name;
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.errorPart)))
            << c.name << ": " << run.err.toStdString();
    }
}

TEST(CapsCommand, ReportsAFailureOnOneLine)
{
    const ToolRun run = runCaps({fixture("truncated.bin")});
    EXPECT_EQ(run.err.count('\n'), 1);
    EXPECT_TRUE(run.err.endsWith('\n'));
}

} // namespace
