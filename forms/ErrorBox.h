// SPDX-License-Identifier: GPL-3.0-or-later
// The one place through which every event handler of the windows runs: an error that
// a handler raises ends that handler, is shown in the error box, and the application
// goes on with its next event.
#pragma once

#include "base/ErrorText.h"
#include "base/Kv3Error.h"

#include <QString>
#include <exception>
#include <functional>

namespace kv3 {

using MessagePresenter = std::function<void(const QString& caption, const QString& text)>;

// The caption of both boxes: the program file's name up to its first full stop, its
// first letter as it is and every later letter lower-cased ("KV3.exe" -> "Kv3").
QString applicationTitle();
QString applicationTitle(const QString& programFileName);

// The critical error box (modal).
void showErrorBox(const QString& message);
// The plain message box (modal, no icon).
void showMessage(const QString& text);

// Tests capture the boxes instead of showing them; an empty presenter restores the box.
void setErrorBoxPresenter(MessagePresenter presenter);
void setMessageBoxPresenter(MessagePresenter presenter);

template <class Handler> void guarded(Handler&& handler)
{
    try {
        handler();
    } catch (const Kv3Error& error) {
        showErrorBox(error.message());
    } catch (const std::exception& error) {
        // Not the tool's own error, but nothing may end the process from a handler.
        showErrorBox(QString::fromLocal8Bit(error.what()));
    }
}

} // namespace kv3
