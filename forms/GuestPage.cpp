// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuestPage.h"

#include "Handlers.h"
#include "procedures/DisplayProcedure.h"
#include "recording/RunRecording.h"
#include "ui_GuestPage.h"

#include <QTextBlock>
#include <QTextLayout>

GuestPage::GuestPage(kv3::Terminal& terminal, kv3::RunRecording& records, QWidget* parent)
    : TestPage(parent), ui(std::make_unique<Ui::GuestPage>()), m_terminal(terminal), m_records(records)
{
    ui->setupUi(this);
    onTest(ui->btnGuest, kv3::stepCaption(kv3::step::kDisplay), [this]() -> std::optional<kv3::Verdict> {
        // Without a display chosen the button only says so: no test, no verdict.
        const bool chosen = ui->cbbGuestType->currentIndex() >= 0;
        btnGuestClick();
        return chosen ? std::optional(kv3::Verdict::pass()) : std::nullopt;
    });
}

GuestPage::~GuestPage() = default;

void GuestPage::btnGuestClick()
{
    if (ui->cbbGuestType->currentIndex() < 0) {
        kv3::showMessage(ui->cbbGuestType->placeholderText());
        return;
    }
    const QString line = firstDisplayedLine(ui->mmGuest);
    m_records.record([&] {
        kv3::DisplayProcedure(m_terminal).run(line);
        return kv3::TextShown{line};
    });
    ui->mmGuest->clear();
}

QString GuestPage::firstDisplayedLine(const QPlainTextEdit* memo)
{
    const QTextBlock block = memo->document()->firstBlock();
    const QString text = block.text();
    if (text.isEmpty() || memo->lineWrapMode() == QPlainTextEdit::NoWrap)
        return text;
    // Laid out as the memo lays it out: its font, its wrap rule, its viewport width.
    QTextLayout layout(text, memo->font());
    layout.setTextOption(memo->document()->defaultTextOption());
    const qreal width = memo->viewport()->width() - 2 * memo->document()->documentMargin();
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return text;
    }
    line.setLineWidth(std::max<qreal>(width, 1));
    layout.endLayout();
    return text.mid(line.textStart(), line.textLength());
}
