// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

CommandLine::CommandLine(int argc, char** argv)
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide) {
        for (int i = 0; i < count; ++i)
            m_storage.push_back(QString::fromWCharArray(wide[i]).toStdString());
        LocalFree(wide);
    } else {
        m_storage.assign(argv, argv + argc);
    }
    for (std::string& argument : m_storage)
        m_argv.push_back(argument.data());
    m_argv.push_back(nullptr);
}
