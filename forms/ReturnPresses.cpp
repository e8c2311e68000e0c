// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReturnPresses.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QWidget>

namespace kv3 {

void ReturnPresses::watchButtonsOf(QWidget* root)
{
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        button->installEventFilter(this);
}

bool ReturnPresses::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key->isAutoRepeat())
        return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || !button->isEnabled())
        return false;
    button->click();
    return true;
}

} // namespace kv3
