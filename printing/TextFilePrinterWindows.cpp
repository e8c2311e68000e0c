// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextFilePrinter.h"
#include "WindowsShellPrint.h"

#include <QDir>
#include <QFileInfo>

// windows.h comes first: the other Windows headers need its types.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

namespace kv3 {

namespace {

ShellExecuteFunction& replacement()
{
    static ShellExecuteFunction function;
    return function;
}

intptr_t shellExecute(const QString& verb, const QString& path)
{
    const HINSTANCE result =
        ShellExecuteW(nullptr, reinterpret_cast<const wchar_t*>(verb.utf16()),
                      reinterpret_cast<const wchar_t*>(path.utf16()), nullptr, nullptr, SW_HIDE);
    return reinterpret_cast<intptr_t>(result);
}

} // namespace

void setShellExecuteFunction(ShellExecuteFunction function)
{
    replacement() = std::move(function);
}

bool printTextFileAndWait(const QString& path)
{
    const QString native = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    const ShellExecuteFunction& function = replacement();
    // The shell returns once the program that prints the file has been started.
    const intptr_t result =
        function ? function(QStringLiteral("print"), native) : shellExecute(QStringLiteral("print"), native);
    return result > 32;
}

void printTextFile(const QString& path)
{
    // The result is not reported: printing the log is a convenience.
    printTextFileAndWait(path);
}

} // namespace kv3
