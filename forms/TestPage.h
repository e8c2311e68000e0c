// SPDX-License-Identifier: GPL-3.0-or-later
// A page whose button runs a test: it tells when the test starts and how it ended, so
// that the main window shows its verdict on the page.
#pragma once

#include "Handlers.h"
#include "Verdict.h"

#include <QWidget>
#include <optional>

class TestPage : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

signals:
    void testStarted();
    void testEnded(const kv3::Verdict& verdict);

protected:
    // Runs test from button's click, through the error box: test returns its Verdict
    // (an empty optional when it ran no test at all); an error fails the test at step
    // and is shown as any handler's is.
    template <class Test> void onTest(QAbstractButton* button, const QString& step, Test test)
    {
        kv3::onClick(button, this, [this, step, test] { judged(step, test); });
    }

    template <class Test> void judged(const QString& step, Test test)
    {
        emit testStarted();
        try {
            if (const std::optional<kv3::Verdict> verdict = test())
                emit testEnded(*verdict);
        } catch (...) {
            emit testEnded(kv3::Verdict::failedAt(step));
            throw;
        }
    }
};
