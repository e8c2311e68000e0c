// SPDX-License-Identifier: GPL-3.0-or-later
// What the simulated terminal recognises in an output report and what it sends back.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hid {

// Requests the terminal tells apart, by their exact frame after the report ID.
enum class Request
{
    Rfid,
    Ibutton,
    Track1,
    Track2,
    Track3,
    Display,
    Other
};

// Which request an output report carries (byte 0 is the report ID, whatever it is).
// A reader request whose frame differs from the terminal's in any byte, checksum
// included, is Other: the real reader ignores it, and so a wrong frame shows as a
// reply that never comes. Display frames are told by their command alone.
Request requestOf(const std::vector<uint8_t>& outputReport);

// What the terminal sends back for one request: a whole input report (byte 0 the
// report ID), repeated, after a delay. Build one with a factory, then adjust it:
//   Answer::cardRead({0x9A, 0x12, 0x34, 0x56}).after(300ms).times(2)
struct Answer
{
    static constexpr uint8_t kInputReportId = 3;

    std::vector<uint8_t> report;
    // Exact length to send, cut or zero-padded; none: zero-pad to the input report
    // length (a report longer than that is sent whole).
    std::optional<size_t> length;
    int replies = 1;                       // 0 stays silent, 2 answers twice
    std::chrono::milliseconds delay{0};    // from the request to the first reply
    std::chrono::milliseconds interval{0}; // between repeated replies
    // A reader that wears: its answers to this request counted in groups of
    // answersPerGroup (a test that asks more than once a run), the first steadyGroups
    // groups come at the delay, then each group slowing later than the one before.
    std::chrono::milliseconds slowing{0};
    int steadyGroups = 0;
    int answersPerGroup = 1;
    // A real reader's spread from one group to the next: wobble early, on time, late,
    // over and over.
    std::chrono::milliseconds wobble{0};

    // Data 20 00 04 b0 b1 b2 b3: the RFID reader read a card, b0 most significant.
    static Answer cardRead(const std::array<uint8_t, 4>& card, uint8_t reportId = kInputReportId);
    // Data 20 00 05: the RFID reader found no card.
    static Answer cardFailure(uint8_t reportId = kInputReportId);
    // These data bytes after the report ID (the iButton reply, or anything else).
    static Answer data(std::vector<uint8_t> bytes, uint8_t reportId = kInputReportId);
    // Data 20 and then the track's characters.
    static Answer track(const std::string& text, uint8_t reportId = kInputReportId);
    // Exactly these bytes, ID included, neither padded nor cut.
    static Answer raw(std::vector<uint8_t> report);
    static Answer silent();

    Answer times(int n) const;
    Answer after(std::chrono::milliseconds d) const;
    Answer every(std::chrono::milliseconds gap) const;
    // Answers steady groups of perGroup at the delay, then each group a step later.
    Answer slowerEachTime(std::chrono::milliseconds step, int steady, int perGroup = 1) const;
    Answer wobbling(std::chrono::milliseconds amplitude) const;
    // A short (or long) report: exactly n bytes, ID included.
    Answer withLength(size_t n) const;
};

// The demo mode's answer to each reader's request: what an operator presents, quick
// but not instant.
std::vector<std::pair<Request, Answer>> demoAnswers();

} // namespace hid
