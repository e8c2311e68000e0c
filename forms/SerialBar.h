// SPDX-License-Identifier: GPL-3.0-or-later
// The bar in the page control's tab row: the unit's serial "序列号", which every test
// button records its run with, the warning shown
// while runs cannot be recorded (a red band) and demo mode. It sits beside the page's
// tab, so every page shows which unit it records.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace kv3 {
class DesignScale;
} // namespace kv3

class SerialBar : public QWidget
{
    Q_OBJECT
public:
    explicit SerialBar(const kv3::DesignScale& scale, QWidget* parent = nullptr);

    QLineEdit* edtSerial = nullptr;
    QLabel* lblSerial = nullptr;
    QLabel* lblRecordWarning = nullptr; // hidden while there is no warning
    QLabel* lblBacklog = nullptr;       // runs not yet on the line's server; hidden at none
    QLabel* lblTerminal = nullptr;      // the terminal in use, where several could be; else hidden
    QLabel* lblDemo = nullptr;          // "演示模式"; hidden outside demo mode
    QLabel* lblProfile = nullptr;       // the test profile in force, or that it was refused; else hidden

    void showDemoMode(bool demo);
    // "配置 NAME" for the profile in force; a refused one on red, with why as its tip;
    // no name and no refusal hides it.
    void showProfile(const QString& name, const QString& refusal);

    // Shows the warning, elided to the bar's room with the whole text as its tip; an
    // empty one hides it.
    void showWarning(const QString& warning);
    // "未上传 N" while runs wait for the line's server, with why as its tip: the last
    // attempt's fault, or the runs held back (recorded under another station's name,
    // which the server refuses) and the command that brings them in.
    void showBacklog(qint64 runs, const QString& fault, qint64 heldBack = 0);
    // "终端 1-2.3 SN A" for the terminal the last test used; empty hides it.
    void showTerminal(const QString& place);

    // The page control gives its corner widgets their size hint, up to the room its tab
    // leaves: the bar asks for the tab row's free width.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elideWarning();
    QString m_warning;
    int m_width = 0;
    int m_rowHeight = 0;
};
