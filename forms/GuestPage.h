// SPDX-License-Identifier: GPL-3.0-or-later
// Customer display page: sends the memo's first displayed line to the display.
#pragma once

#include "TestPage.h"

#include <QWidget>
#include <memory>

class QPlainTextEdit;

namespace Ui {
class GuestPage;
}
namespace kv3 {
class RunRecording;
class Terminal;
} // namespace kv3

class GuestPage : public TestPage
{
    Q_OBJECT
public:
    GuestPage(kv3::Terminal& terminal, kv3::RunRecording& records, QWidget* parent = nullptr);
    ~GuestPage() override;

    const Ui::GuestPage& controls() const { return *ui; }

    void btnGuestClick();

    // The first line of a memo as the memo shows it, wrapped at its width.
    static QString firstDisplayedLine(const QPlainTextEdit* memo);

private:
    std::unique_ptr<Ui::GuestPage> ui;
    kv3::Terminal& m_terminal;
    kv3::RunRecording& m_records;
};
