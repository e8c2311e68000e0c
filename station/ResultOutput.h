// SPDX-License-Identifier: GPL-3.0-or-later
// Where the station runner's results go: standard output, every write checked, so that
// results that could not be written (a full disk, a closed output, a reader gone from
// the pipe) end the runs with the system's reason instead of a silent success.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdio>

namespace station {

class ResultOutput
{
public:
    explicit ResultOutput(std::FILE* out) : m_out(out) {}

    // Writes and flushes; false, keeping the first failure's reason, when the text did
    // not all get out. Nothing more is written after a failure.
    bool write(const QByteArray& bytes);
    bool write(const QString& text) { return write(text.toUtf8()); }

    bool failed() const { return m_error != 0; }
    // The system's words for the first failure.
    QString reason() const;

private:
    std::FILE* m_out;
    int m_error = 0;
};

// Call first thing in main. A standard stream that the caller closed is taken by a
// descriptor on which every write fails, so that no file the program opens later can
// take its number and receive the results (or the prompts) by mistake.
void reserveStandardStreams();
// Standard output passes bytes as they are from here on: on Windows it is no longer a
// text stream that writes each line feed as CR LF (which would break a workbook, and
// double the CSV's CR LF). Nothing to do elsewhere.
void binaryStandardOutput();

} // namespace station
