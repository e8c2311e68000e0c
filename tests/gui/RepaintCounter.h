// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a window repaints while its thread is busy in a handler: asks the window to
// repaint at a steady pace and counts the paint events its widgets get. A window whose
// thread is blocked gets none until the handler returns.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <chrono>

class RepaintCounter : public QObject
{
public:
    explicit RepaintCounter(QWidget& window, std::chrono::milliseconds pace = std::chrono::milliseconds(20))
        : m_window(window)
    {
        qApp->installEventFilter(this);
        connect(&m_pace, &QTimer::timeout, &window, [&window] { window.update(); });
        m_pace.start(pace);
    }
    ~RepaintCounter() override { qApp->removeEventFilter(this); }

    int paints() const { return m_paints; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == &m_window)
            ++m_paints;
        return false;
    }

private:
    QWidget& m_window;
    QTimer m_pace;
    int m_paints = 0;
};
