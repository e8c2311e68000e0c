// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesignScale.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace kv3 {

double screenDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() : kDesignDpi;
}

int DesignScale::px(int design) const
{
    return static_cast<int>(std::lround(design * m_factor));
}

QRect DesignScale::rect(const QRect& design) const
{
    return {px(design.left()), px(design.top()), px(design.width()), px(design.height())};
}

namespace {

bool isDesigned(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    return parent && !parent->layout() && !widget->objectName().isEmpty() &&
           !widget->objectName().startsWith(QLatin1String("qt_"));
}

void convertFont(QWidget* widget, const DesignScale& scale)
{
    if (!widget->testAttribute(Qt::WA_SetFont))
        return;
    QFont font = widget->font();
    // A font that only inherits its size from an already converted parent reports
    // no point size any more.
    if (font.pointSize() <= 0)
        return;
    font.setPixelSize(scale.px(font.pointSize()));
    widget->setFont(font);
}

} // namespace

void scaleForm(QWidget* root, const DesignScale& scale)
{
    convertFont(root, scale);
    // findChildren lists parents before their children, so inherited sizes are
    // already pixels when a child is looked at.
    const auto widgets = root->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        // Another window among the children (the main window's prompt) was scaled as
        // it was made: scaled again, its controls would shrink or grow past its edges.
        if (widget->window() != root->window())
            continue;
        convertFont(widget, scale);
        if (isDesigned(widget))
            widget->setGeometry(scale.rect(widget->geometry()));
    }
}

} // namespace kv3
