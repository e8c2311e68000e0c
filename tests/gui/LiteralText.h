// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a label shows its text as it is: text from a device, a file or the operator
// is drawn character for character, never taken for tags, entities or pictures.
#pragma once

#include <QLabel>
#include <QStringList>
#include <gtest/gtest.h>

// Texts that Qt would take for rich text: a tag, an entity, and a picture that exists in
// the test's folder (GuiTest makes Image/test.bmp), so that markup would show it.
inline const QStringList kMarkupTexts = {
    QStringLiteral("<b>B</b>"),
    QStringLiteral("A&lt;B"),
    QStringLiteral("<img src=\"Image/test.bmp\">"),
};

// The label is as big as the same text drawn as plain text in its font; for the texts
// above, markup would make it smaller (the tags and the entity vanish) or picture-sized.
inline ::testing::AssertionResult showsLiterally(const QLabel& label)
{
    QLabel plain;
    plain.setTextFormat(Qt::PlainText);
    plain.setFont(label.font());
    plain.setWordWrap(label.wordWrap());
    plain.setMargin(label.margin());
    plain.setIndent(label.indent());
    plain.setFrameStyle(label.frameStyle());
    plain.setText(label.text());
    if (label.sizeHint() == plain.sizeHint())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << label.objectName().toStdString() << " draws \"" << label.text().toStdString() << "\" as markup";
}
