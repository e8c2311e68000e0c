// SPDX-License-Identifier: GPL-3.0-or-later
#include "VerdictRoomCheck.h"

#include "GuiTestSupport.h"
#include "forms/DesignScale.h"
#include "forms/Verdict.h"
#include "forms/VerdictBand.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <cmath>

namespace {

// The controls of page that the verdict would cover: every named one but the result
// panels, which only frame theirs.
QStringList coveredOn(const QWidget& page, const QRect& band)
{
    QStringList covered;
    for (const QWidget* control : page.findChildren<QWidget*>()) {
        const QString name = control->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || name == QLatin1String("lblVerdict") ||
            name.startsWith(QLatin1String("Panel")) || !control->isVisibleTo(&page))
            continue;
        if (QRect(control->mapTo(&page, QPoint(0, 0)), control->size()).intersects(band))
            covered << name;
    }
    return covered;
}

// Type of at least least px at 96 dpi, the text whole.
void expectReadable(const QLabel& verdict, double dpi, int least = 24)
{
    EXPECT_TRUE(verdict.font().bold());
    EXPECT_GE(std::lround(verdict.font().pixelSize() * 96.0 / dpi), least) << verdict.font().pixelSize();
    EXPECT_LE(verdict.fontMetrics().horizontalAdvance(verdict.text()), verdict.width())
        << verdict.text().toStdString();
    EXPECT_GE(verdict.height(), verdict.fontMetrics().height());
}

} // namespace

void expectTheVerdictInFreeRoomOnEveryPage(TKV3& window, double dpi)
{
    window.show();
    const QSize client = kv3::DesignScale(dpi).size({670, 477});
    EXPECT_EQ(window.size(), client);
    const Controls ui = controlsOf(window);
    VerdictBand& verdict = window.verdictBand();

    ui.btnShowRFID->click();
    ui.btnRFIDRead->click();
    ASSERT_EQ(verdict.text(), QStringLiteral("失败：RFID"));
    EXPECT_EQ(window.size(), client);

    for (QPushButton* pageButton : {ui.btnShowRFID, ui.btnShowCard, ui.btnShowPrintf, ui.btnShowIbutton,
                                    ui.btnShowGuest, ui.btnShowDrawer, ui.btnShowAuto}) {
        pageButton->click();
        const QWidget* page = ui.pgcForm->currentWidget();
        SCOPED_TRACE(page->objectName().toStdString());
        ASSERT_EQ(verdict.parentWidget(), page);
        EXPECT_TRUE(verdict.isVisible());
        EXPECT_TRUE(page->rect().contains(verdict.geometry()))
            << verdict.x() << "," << verdict.y() << " " << verdict.width() << "x" << verdict.height()
            << " on " << page->width() << "x" << page->height();
        EXPECT_EQ(coveredOn(*page, verdict.geometry()), QStringList());
        expectReadable(verdict, dpi);
        EXPECT_EQ(window.size(), client);
    }

    // The longest caption a verdict names, in the smallest room (the automatic page's):
    // whole, in type a little smaller.
    verdict.showVerdict(kv3::Verdict::failedAt(QStringLiteral("IButton应答时间")));
    expectReadable(verdict, dpi, 22);
    verdict.showVerdict(kv3::Verdict::failedAt(QStringLiteral("RFID应答时间")));
    expectReadable(verdict, dpi);
    verdict.showVerdict(kv3::Verdict::pass());
    expectReadable(verdict, dpi);
    EXPECT_EQ(window.size(), client);
}
