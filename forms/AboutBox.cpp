// SPDX-License-Identifier: GPL-3.0-or-later
#include "AboutBox.h"

#include "base/Version.h"

AboutBox::AboutBox(QWidget* parent) : QMessageBox(parent)
{
    setWindowTitle(tr("About the KV3 bench tool"));
    setIcon(QMessageBox::Information);
    setTextFormat(Qt::PlainText);
    setText(tr("KV3 bench tool\nVersion %1").arg(kv3::softwareVersion()));
    setInformativeText(tr("Build: %1\n\n"
                          "Licence: GNU General Public License, version 3 or later (%2). "
                          "This program comes with ABSOLUTELY NO WARRANTY; you may "
                          "redistribute it under the terms of that licence, whose text "
                          "comes with it.")
                           .arg(kv3::buildDescription(), kv3::kLicence));
    setStandardButtons(QMessageBox::Ok);
}
