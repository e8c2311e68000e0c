// SPDX-License-Identifier: GPL-3.0-or-later
#include "TerminalReaders.h"

#include "sim/SimulatedAnswer.h"

#include <algorithm>

namespace vmterminal {

namespace {
constexpr uint8_t kInputReportId = hid::Answer::kInputReportId;
} // namespace

void TerminalReaders::presentCard(const std::array<uint8_t, 4>& card, int reads)
{
    m_card = card;
    m_cardReads = reads;
}

Report TerminalReaders::inputReport(const Report& data) const
{
    Report report(std::max(1 + data.size(), m_inputLength), 0); // interrupt reports go whole
    report[0] = kInputReportId;
    std::copy(data.begin(), data.end(), report.begin() + 1);
    return report;
}

std::optional<Report> TerminalReaders::answer(const Report& request)
{
    // hid::requestOf tells requests apart by their exact frames, checksum included:
    // a frame the terminal would not take stays unanswered.
    const hid::Request kind = hid::requestOf(request);
    switch (kind) {
    case hid::Request::Rfid:
        if (m_cardReads == 0)
            return inputReport({0x20, 0x00, 0x05});
        if (m_cardReads > 0)
            --m_cardReads;
        return inputReport({0x20, 0x00, 0x04, m_card[0], m_card[1], m_card[2], m_card[3]});
    case hid::Request::Ibutton:
        if (m_key.empty())
            return std::nullopt;
        return inputReport(m_key);
    case hid::Request::Track1:
    case hid::Request::Track2:
    case hid::Request::Track3: {
        const std::string& text = m_tracks[kind == hid::Request::Track1   ? 0
                                           : kind == hid::Request::Track2 ? 1
                                                                          : 2];
        if (text.empty())
            return std::nullopt;
        Report data{0x20};
        data.insert(data.end(), text.begin(), text.end());
        return inputReport(data);
    }
    case hid::Request::Display:
    case hid::Request::Other:
        break;
    }
    return std::nullopt;
}

} // namespace vmterminal
