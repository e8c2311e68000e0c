// SPDX-License-Identifier: GPL-3.0-or-later
// Connecting a control's event to its handler through the error box: an error the
// handler raises ends it and is shown, and the window goes on.
#pragma once

#include "ErrorBox.h"

#include <QAbstractButton>

namespace kv3 {

template <class Handler> void onClick(QAbstractButton* button, QObject* context, Handler handler)
{
    QObject::connect(button, &QAbstractButton::clicked, context, [handler] { guarded(handler); });
}

} // namespace kv3
