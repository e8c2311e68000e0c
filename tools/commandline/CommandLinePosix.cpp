// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

CommandLine::CommandLine(int argc, char** argv) : m_storage(argv, argv + argc)
{
    for (std::string& argument : m_storage)
        m_argv.push_back(argument.data());
    m_argv.push_back(nullptr);
}
