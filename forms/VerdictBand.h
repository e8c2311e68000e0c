// SPDX-License-Identifier: GPL-3.0-or-later
// The last test's verdict in type that reads from across the bench: "通过" on green or
// "失败：" and the failing step on red; why a reading failed its limit is the tip. It
// stands on the page shown, in room that no control of that page takes (below the
// test button, or on the automatic page beside the card panel's caption), so that the
// window keeps its designed size and no control moves or is covered.
#pragma once

#include "DesignScale.h"

#include <QLabel>

namespace kv3 {
struct Verdict;
} // namespace kv3

class VerdictBand : public QLabel
{
    Q_OBJECT
public:
    // Where the verdict stands on a page, in the page's design pixels at 110 dpi, and
    // the design height of its type there.
    struct Room
    {
        QRect place;
        int fontHeight = 0;
    };
    // The room of the page with this object name (tsRFID ... tsAutoTest); an empty
    // place for any other.
    static Room roomOn(const QString& page);
    // The least design height the type shrinks to for a verdict too long for its room.
    static constexpr int kLeastDesignFontHeight = 20;

    explicit VerdictBand(const kv3::DesignScale& scale, QWidget* parent = nullptr);

    // Moves to page, into its room, keeping the verdict it shows (or none).
    void standOn(QWidget* page);
    void showVerdict(const kv3::Verdict& verdict);
    // While a test runs: no verdict.
    void clearVerdict();

private:
    void paint(const QColor& colour);
    // The room's type, smaller only as far as the text needs to fit its width.
    void fitText();

    kv3::DesignScale m_scale;
    int m_fontHeight = 0; // design pixels, the room's
};
