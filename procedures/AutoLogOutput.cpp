// SPDX-License-Identifier: GPL-3.0-or-later
#include "AutoLogOutput.h"

#include "base/Kv3Error.h"
#include "printing/DefaultPrinter.h"
#include "printing/TextFilePrinter.h"

#include <QDir>

namespace kv3 {

AutoLogOutput::AutoLogOutput(const QString& dir) : m_dir(dir), m_file(dir)
{
}

void AutoLogOutput::hold()
{
    holdAutoLog(m_dir);
}

void AutoLogOutput::requirePrinter()
{
    if (!defaultPrintDestination())
        throw Kv3Error(kNoDefaultPrinter, ErrorKind::NotReady);
}

void AutoLogOutput::saveAndPrint(const QStringList& lines, Print print,
                                 const std::function<void(const std::function<void()>&)>& saveWith)
{
    const auto save = [&] { m_file.save(lines); };
    saveWith ? saveWith(save) : save();
    const QString path = QDir(m_dir).absoluteFilePath(kAutoLogFileName);
    switch (print) {
    case Print::No:
        break;
    case Print::InBackground:
        printTextFile(path);
        break;
    case Print::AndWait:
        if (!printTextFileAndWait(path))
            throw Kv3Error(QStringLiteral("Cannot print file \"%1\" on the default printer")
                               .arg(QDir::toNativeSeparators(path)));
        break;
    }
}

} // namespace kv3
