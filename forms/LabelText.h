// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QString>
#include <algorithm>

namespace kv3 {

// A tip that shows text as it stands: never read as markup, its line breaks kept.
inline QString plainToolTip(const QString& text)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(plain.toHtmlEscaped());
}

// The window's labels fit their text: every change of a label's text goes through here.
// A label may be cut off by its neighbours or the window's edge (a long track, a key's
// dump): its tip holds the whole text.
inline void setLabelText(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setToolTip(text.isEmpty() ? QString() : plainToolTip(text));
    label->adjustSize();
}

// The same, with the label cut off at whole lines above bottom (the top of the control
// under it), so that a long text never runs under that control.
inline void setLabelTextAbove(QLabel* label, const QString& text, int bottom)
{
    setLabelText(label, text);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const int lineSpacing = label->fontMetrics().lineSpacing();
    const int wholeLines = std::max(1, (bottom - label->y()) / lineSpacing);
    label->resize(label->width(), std::min(label->height(), wholeLines * lineSpacing));
}

} // namespace kv3
