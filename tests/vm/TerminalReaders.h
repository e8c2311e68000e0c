// SPDX-License-Identifier: GPL-3.0-or-later
// What the terminal's readers answer to each request, as the real ones do: the RFID
// reader a card frame while a card lies on it and a failure frame when none does, the
// stripe reader the swiped track, the iButton reader the key touched to it. The display
// answers nothing.
#pragma once

#include "DevicePort.h"

#include <array>
#include <optional>
#include <string>

namespace vmterminal {

class TerminalReaders
{
public:
    explicit TerminalReaders(size_t inputReportLength) : m_inputLength(inputReportLength) {}

    // A card read by the next `reads` RFID requests, then taken away; -1: left there.
    void presentCard(const std::array<uint8_t, 4>& card, int reads);
    void takeCardAway() { m_cardReads = 0; }
    // An empty key: the iButton reader stays silent.
    void presentKey(Report keyBytes) { m_key = std::move(keyBytes); }
    // The three tracks of the card swiped at the next track requests.
    void swipeTracks(const std::array<std::string, 3>& tracks) { m_tracks = tracks; }

    // The input report answering this output report, if the terminal answers it.
    std::optional<Report> answer(const Report& request);

private:
    Report inputReport(const Report& data) const;

    size_t m_inputLength;
    std::array<uint8_t, 4> m_card{};
    int m_cardReads = 0;
    Report m_key;
    std::array<std::string, 3> m_tracks;
};

} // namespace vmterminal
