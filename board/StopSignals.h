// SPDX-License-Identifier: GPL-3.0-or-later
// SIGTERM (systemd's stop) and SIGINT (Ctrl+C) as a Qt signal on the event loop, so that
// the board closes its pages' streams and ends with status 0 rather than being cut off.
// A second one ends the program at once. Linux only, like the board.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace board {

class StopSignals : public QObject
{
    Q_OBJECT
public:
    // Catches both signals from now on; one object per program.
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

signals:
    void stopAsked();

private:
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace board
