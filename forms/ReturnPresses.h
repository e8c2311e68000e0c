// SPDX-License-Identifier: GPL-3.0-or-later
// Return (or Enter) on a focused button presses it, as Space does: the window is no
// dialog, so Qt's own default-button handling never sees it.
#pragma once

#include <QObject>

class QWidget;

namespace kv3 {

class ReturnPresses : public QObject
{
public:
    using QObject::QObject;
    // Every button below root, as they are now.
    void watchButtonsOf(QWidget* root);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace kv3
