// SPDX-License-Identifier: GPL-3.0-or-later
// Both windows are laid out in pixels at 110 pixels per inch and scaled once, when
// created, to the screen's setting.
//
// Fonts in the .ui files: Designer stores only point sizes, so there a font's point
// size holds its design character height in pixels. scaleForm() turns each of them
// into a pixel size.
#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace kv3 {

inline constexpr double kDesignDpi = 110.0;

// The primary screen's logical dots per inch.
double screenDpi();

class DesignScale
{
public:
    explicit DesignScale(double dpi) : m_factor(dpi / kDesignDpi) {}

    double factor() const { return m_factor; }
    // Each figure (left, top, width, height, font height) is rounded to nearest on its own.
    int px(int design) const;
    QSize size(QSize design) const { return {px(design.width()), px(design.height())}; }
    QRect rect(const QRect& design) const;

private:
    double m_factor;
};

// Scales the geometry of every designed control below root (not root itself, whose
// size the window sets as its fixed client size) and converts every explicitly set
// font of root and its controls from design pixels to scaled pixels. Qt's own inner
// widgets (scroll area viewports, tab bars, layout-managed pages) follow their parents.
void scaleForm(QWidget* root, const DesignScale& scale);

} // namespace kv3
