// SPDX-License-Identifier: GPL-3.0-or-later
// The last test's verdict in type that reads from across the bench: a band under the
// pages, the window's whole width, "通过" on green or "失败：" and the failing step on
// red; why a reading failed its limit is the tip. The window grows by the band at the
// first verdict and keeps that room from then on (the band hidden while a test runs),
// so that no specified control moves and the window does not jump at every test.
#pragma once

#include <QLabel>

namespace kv3 {
class DesignScale;
struct Verdict;
} // namespace kv3

class VerdictBand : public QLabel
{
    Q_OBJECT
public:
    // Design pixels at 110 dpi: the band's height and its type's.
    static constexpr int kDesignHeight = 52;
    static constexpr int kDesignFontHeight = 36;

    explicit VerdictBand(const kv3::DesignScale& scale, QWidget* parent = nullptr);

    void showVerdict(const kv3::Verdict& verdict);
    // While a test runs: no verdict; the band's room is kept.
    void clearVerdict();
    // Whether the band has shown a verdict yet (the window has grown by it).
    bool inUse() const { return m_inUse; }

signals:
    // The first verdict: the window makes room for the band.
    void firstShown();

private:
    void paint(const QColor& colour);

    bool m_inUse = false;
};
