// SPDX-License-Identifier: GPL-3.0-or-later
#include "Translation.h"

#include <QCoreApplication>
#include <QTranslator>

namespace kv3 {

bool installTranslation(QCoreApplication& app)
{
    // One for the process: both windows live until it ends.
    static QTranslator* translator = nullptr;
    if (translator)
        return true;
    auto* loaded = new QTranslator(&app);
    if (!loaded->load(QStringLiteral(":/i18n/kv3_zh_CN.qm")) ||
        !QCoreApplication::installTranslator(loaded)) {
        delete loaded;
        return false;
    }
    translator = loaded;
    // Qt's own texts, where the build found them.
    auto* qt = new QTranslator(&app);
    if (!qt->load(QStringLiteral(":/i18n/qtbase_zh_CN.qm")) || !QCoreApplication::installTranslator(qt))
        delete qt;
    return true;
}

} // namespace kv3
