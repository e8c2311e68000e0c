#include "CommandLine.h"

CommandLine::CommandLine(int argc, char** argv) : m_storage(argv, argv + argc)
{
    for (std::string& argument : m_storage)
        m_argv.push_back(argument.data());
    m_argv.push_back(nullptr);
}

QString argumentText(const char* argument)
{
    return QString::fromLocal8Bit(argument);
}
