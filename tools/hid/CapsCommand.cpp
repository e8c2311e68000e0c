// SPDX-License-Identifier: GPL-3.0-or-later
// "kv3-hid caps FILE": the report layout that the tool would use for a device with
// this report descriptor, as one line of JSON, so that a technician can compare a
// terminal's descriptor (from sysfs) with what the tests expect.
#include "CapsCommand.h"

#include "hid/DescriptorParser.h"
#include "tools/commandline/CommandLine.h"

#include <QFile>
#include <cstdio>
#include <string>

namespace {

// Report descriptors are at most a few kilobytes (the kernel caps them at 4096 bytes);
// the cap stops a mistaken path such as /dev/zero from being read forever.
constexpr qint64 kMaxFileBytes = 1 << 20;

// Keys are written by hand so that their order stays the documented one.
void appendRecord(std::string& out, const hid::ValueCaps& r)
{
    out += "{\"report_id\":" + std::to_string(r.ReportID);
    out += ",\"report_count\":" + std::to_string(r.ReportCount);
    out += ",\"bit_size\":" + std::to_string(r.BitSize);
    out += ",\"usage_page\":" + std::to_string(r.UsagePage);
    if (r.IsRange) {
        out += ",\"is_range\":true,\"usage_min\":" + std::to_string(r.UsageMin);
        out += ",\"usage_max\":" + std::to_string(r.UsageMax);
    } else {
        out += ",\"is_range\":false,\"usage\":" + std::to_string(r.Usage());
    }
    out += '}';
}

void appendRecords(std::string& out, const char* key, const std::vector<hid::ValueCaps>& records)
{
    out += '"';
    out += key;
    out += "\":[";
    for (size_t i = 0; i < records.size(); ++i) {
        if (i > 0)
            out += ',';
        appendRecord(out, records[i]);
    }
    out += ']';
}

// The fields shared by the whole device and each of its top-level collections,
// without the enclosing braces.
void appendLayoutFields(std::string& out, const hid::Caps& caps, const std::vector<hid::ValueCaps>& input,
                        const std::vector<hid::ValueCaps>& output, const std::vector<hid::ValueCaps>& feature)
{
    out += "\"input_report_byte_length\":" + std::to_string(caps.InputReportByteLength);
    out += ",\"output_report_byte_length\":" + std::to_string(caps.OutputReportByteLength);
    out += ",\"feature_report_byte_length\":" + std::to_string(caps.FeatureReportByteLength);
    out += ",\"value_caps\":{";
    appendRecords(out, "input", input);
    out += ',';
    appendRecords(out, "output", output);
    out += ',';
    appendRecords(out, "feature", feature);
    out += '}';
}

std::string layoutJson(const hid::ReportLayout& layout)
{
    std::string out = "{";
    appendLayoutFields(out, layout.caps, layout.input, layout.output, layout.feature);
    if (layout.collections.size() > 1) {
        out += ",\"collections\":[";
        for (size_t i = 0; i < layout.collections.size(); ++i) {
            const hid::CollectionLayout& c = layout.collections[i];
            if (i > 0)
                out += ',';
            out += '{';
            appendLayoutFields(out, c.caps, c.input, c.output, c.feature);
            out += ",\"usage_page\":" + std::to_string(c.UsagePage);
            out += ",\"usage\":" + std::to_string(c.Usage);
            out += '}';
        }
        out += ']';
    }
    out += '}';
    return out;
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "kv3-hid caps: %s\n", message.c_str());
    return 2;
}

} // namespace

int runCapsCommand(int argc, char** argv)
{
    if (argc != 1) {
        std::fputs("Usage: kv3-hid caps FILE\n"
                   "  FILE: a binary HID report descriptor, e.g.\n"
                   "        /sys/class/hidraw/hidraw0/device/report_descriptor\n",
                   stderr);
        return 2;
    }
    const QString path = argumentText(argv[0]);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(path.toStdString() + ": " + file.errorString().toStdString());
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(path.toStdString() + ": " + file.errorString().toStdString());
    if (bytes.size() > kMaxFileBytes)
        return fail(path.toStdString() + ": larger than any report descriptor");

    hid::ReportLayout layout;
    try {
        layout = hid::parseReportDescriptor(std::span(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                      static_cast<size_t>(bytes.size())));
    } catch (const hid::DescriptorError& e) {
        return fail(path.toStdString() + ": " + e.what());
    }
    std::printf("%s\n", layoutJson(layout).c_str());
    return 0;
}
