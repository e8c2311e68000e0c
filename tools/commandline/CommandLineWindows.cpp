// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include <QStringDecoder>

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

QString argumentText(const char* argument)
{
    // A leading byte-order mark is kept, not skipped, so that a serial that begins with
    // one is refused rather than silently read without it.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return utf8(QByteArrayView(argument));
}
