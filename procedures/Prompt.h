// SPDX-License-Identifier: GPL-3.0-or-later
// How a reader test waits for the operator: a text in large type and a time-out.
// The window's prompt shows it modally; the station runner writes it to standard
// error; tests script it. Every call runs on the thread that runs the test.
#pragma once

#include <QString>
#include <chrono>

namespace kv3 {

// Thrown out of a wait when the operator ends the whole run (Ctrl+C at a station);
// the test's session checks the terminal in on the way out.
struct Interrupted
{
};

class Prompt
{
public:
    virtual ~Prompt() = default;

    // Sets the text and the time-out; the countdown starts again now, even when the
    // interval is the one already set. Nothing is shown yet.
    virtual void ask(const QString& text, std::chrono::milliseconds interval) = 0;
    // From a reply handler: the wait ends interval after this call (the countdown
    // starts again at each call, so the last of several replies counts).
    virtual void closeAfter(std::chrono::milliseconds interval) = 0;
    // From a reply handler: replaces the text while the wait goes on.
    virtual void tell(const QString& text) = 0;
    // Shows the text and returns when the countdown runs out. Replies are handled
    // during the wait, and only there (besides the check-in at a test's end).
    // May throw Interrupted.
    virtual void wait() = 0;
};

} // namespace kv3
