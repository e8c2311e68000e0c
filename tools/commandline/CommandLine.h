// SPDX-License-Identifier: GPL-3.0-or-later
// The arguments of a command-line program as argumentText() reads them back: argv as
// given on POSIX (CommandLinePosix.cpp); on Windows, where the C runtime's argv is in the
// ANSI code page and loses every character that page lacks (all Chinese text in a
// Western set-up), rebuilt in UTF-8 from the wide command line (CommandLineWindows.cpp).
#pragma once

#include <QString>
#include <string>
#include <vector>

class CommandLine
{
public:
    CommandLine(int argc, char** argv);
    int argc() const { return static_cast<int>(m_storage.size()); }
    char** argv() { return m_argv.data(); }

private:
    std::vector<std::string> m_storage;
    std::vector<char*> m_argv; // into m_storage, with the closing null pointer
};

// One argument of CommandLine::argv() as text (UTF-8 on both systems): a leading
// byte-order mark stays, and bytes that are no UTF-8 become U+FFFD.
QString argumentText(const char* argument);
