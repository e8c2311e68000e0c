#pragma once

#include <QLabel>
#include <QString>

namespace kv3 {

// The window's labels fit their text: every change of a label's text goes through here.
inline void setLabelText(QLabel* label, const QString& text)
{
    label->setText(text);
    label->adjustSize();
}

} // namespace kv3
