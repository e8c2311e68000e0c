// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace kv3 {

// Top-left of a window of outer size own, centred over the outer rectangle owner:
// halves truncate toward zero; a place left of or above the desktop moves to its edge
// (nothing is done about the right and bottom edges).
inline QPoint centredOver(const QRect& owner, QSize own, const QRect& desktop)
{
    const int left = owner.left() + (owner.width() - own.width()) / 2;
    const int top = owner.top() + (owner.height() - own.height()) / 2;
    return {qMax(left, desktop.left()), qMax(top, desktop.top())};
}

} // namespace kv3
