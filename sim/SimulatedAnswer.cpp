// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimulatedAnswer.h"

#include <algorithm>

namespace hid {

namespace {

struct KnownFrame
{
    Request request;
    std::array<uint8_t, 7> frame;
    size_t size;
};

// The frames exactly as the terminal expects them after the report ID.
constexpr KnownFrame kKnownFrames[] = {
    {Request::Rfid, {0x20, 0x00, 0x31, 0x00, 0xCE, 0x03}, 6},
    {Request::Ibutton, {0x20, 0x00, 0x1A, 0x00, 0xE5, 0x03}, 6},
    {Request::Track1, {0x20, 0x00, 0x1B, 0x01, 0x01, 0xE4, 0x03}, 7},
    {Request::Track2, {0x20, 0x00, 0x1B, 0x01, 0x02, 0xE7, 0x03}, 7},
    {Request::Track3, {0x20, 0x00, 0x1B, 0x01, 0x04, 0xE1, 0x03}, 7},
};

constexpr uint8_t kFrameStart = 0x20;
constexpr uint8_t kDisplayCommand = 0x1F;

} // namespace

Request requestOf(const std::vector<uint8_t>& report)
{
    for (const KnownFrame& known : kKnownFrames) {
        if (report.size() >= 1 + known.size &&
            std::equal(known.frame.begin(), known.frame.begin() + known.size, report.begin() + 1))
            return known.request;
    }
    if (report.size() >= 4 && report[1] == kFrameStart && report[2] == 0x00 && report[3] == kDisplayCommand)
        return Request::Display;
    return Request::Other;
}

Answer Answer::cardRead(const std::array<uint8_t, 4>& card, uint8_t reportId)
{
    return data({0x20, 0x00, 0x04, card[0], card[1], card[2], card[3]}, reportId);
}

Answer Answer::cardFailure(uint8_t reportId)
{
    return data({0x20, 0x00, 0x05}, reportId);
}

Answer Answer::data(std::vector<uint8_t> bytes, uint8_t reportId)
{
    Answer a;
    a.report.reserve(1 + bytes.size());
    a.report.push_back(reportId);
    a.report.insert(a.report.end(), bytes.begin(), bytes.end());
    return a;
}

Answer Answer::track(const std::string& text, uint8_t reportId)
{
    std::vector<uint8_t> bytes{0x20};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return data(std::move(bytes), reportId);
}

Answer Answer::raw(std::vector<uint8_t> report)
{
    Answer a;
    a.length = report.size();
    a.report = std::move(report);
    return a;
}

Answer Answer::silent()
{
    Answer a;
    a.replies = 0;
    return a;
}

Answer Answer::times(int n) const
{
    Answer a = *this;
    a.replies = n;
    return a;
}

Answer Answer::after(std::chrono::milliseconds d) const
{
    Answer a = *this;
    a.delay = d;
    return a;
}

Answer Answer::slowerEachTime(std::chrono::milliseconds step, int steady, int perGroup) const
{
    Answer a = *this;
    a.slowing = step;
    a.steadyGroups = steady;
    a.answersPerGroup = std::max(1, perGroup);
    return a;
}

Answer Answer::wobbling(std::chrono::milliseconds amplitude) const
{
    Answer a = *this;
    a.wobble = amplitude;
    return a;
}

Answer Answer::every(std::chrono::milliseconds gap) const
{
    Answer a = *this;
    a.interval = gap;
    return a;
}

Answer Answer::withLength(size_t n) const
{
    Answer a = *this;
    a.length = n;
    return a;
}

std::vector<std::pair<Request, Answer>> demoAnswers()
{
    using namespace std::chrono_literals;
    return {
        // The RFID test writes its request only after a display has closed, so the card
        // must answer well within the next display's 1.2 s.
        {Request::Rfid, Answer::cardRead({0x9A, 0x12, 0x34, 0x56}).after(300ms)},
        {Request::Ibutton, Answer::data({0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}).after(300ms)},
        // A swipe takes the operator a moment; the texts fill far more than the 37 data
        // bytes below which the card test reports a failure.
        {Request::Track1,
         Answer::track("%B1234567890123456^DEMO/CARD HOLDER^2512101000000000000?").after(800ms)},
        {Request::Track2, Answer::track(";1234567890123456=25121010000000000000?").after(800ms)},
        {Request::Track3,
         Answer::track(";011234567890123456==000000000000000000000000000000000000?").after(800ms)},
    };
}

} // namespace hid
