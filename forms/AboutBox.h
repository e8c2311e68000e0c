// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: the tool's version, what its build was made from and its licence.
// The main window opens it on F1 (QKeySequence::HelpContents).
#pragma once

#include <QMessageBox>

class AboutBox : public QMessageBox
{
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);
};
