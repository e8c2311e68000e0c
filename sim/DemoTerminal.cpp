// SPDX-License-Identifier: GPL-3.0-or-later
#include "DemoTerminal.h"

#include <chrono>

namespace hid {

using namespace std::chrono_literals;

std::unique_ptr<SimulatedTerminal> makeDemoTerminal()
{
    auto terminal = std::make_unique<SimulatedTerminal>();
    // The RFID test writes its request only after a display has closed, so the card
    // must answer well within the next display's 1.2 s.
    terminal->setAnswer(Request::Rfid, Answer::cardRead({0x9A, 0x12, 0x34, 0x56}).after(300ms));
    terminal->setAnswer(Request::Ibutton,
                        Answer::data({0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}).after(300ms));
    // A swipe takes the operator a moment; the texts fill far more than the 37 data
    // bytes below which the card test reports a failure.
    terminal->setAnswer(
        Request::Track1,
        Answer::track("%B1234567890123456^DEMO/CARD HOLDER^2512101000000000000?").after(800ms));
    terminal->setAnswer(Request::Track2,
                        Answer::track(";1234567890123456=25121010000000000000?").after(800ms));
    terminal->setAnswer(
        Request::Track3,
        Answer::track(";011234567890123456==000000000000000000000000000000000000?").after(800ms));
    return terminal;
}

} // namespace hid
