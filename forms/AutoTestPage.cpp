// Automatic test page: the readers and a drawer in turn, the log, its file and print.
#include "AccessCode.h"
#include "AutoLogFile.h"
#include "LabelText.h"
#include "MainForm.h"
#include "MainFormUi.h"
#include "link/DateTimeText.h"
#include "link/Kv3Error.h"
#include "printing/DefaultPrinter.h"
#include "printing/TextFilePrinter.h"

#include <QCoreApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

void TKV3::appendAutoLog(const QString& first, const QString& second)
{
    // A result spanning lines (the card text, the key dump) becomes lines of the log.
    QString line = QStringLiteral(" %1: %2 ").arg(first, second);
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Text typed by the operator may end in a line break: that break ends its last
    // line, as in a list of lines, so the line goes into the empty line after it.
    QPlainTextEdit* log = ui->mmoAutoLog;
    QTextCursor end(log->document());
    end.movePosition(QTextCursor::End);
    if (end.block().text().isEmpty() && end.block() != log->document()->firstBlock()) {
        QScrollBar* bar = log->verticalScrollBar();
        const bool atBottom = bar->value() >= bar->maximum();
        end.insertText(line);
        if (atBottom) // as appendPlainText() keeps a log that is read at its end
            bar->setValue(bar->maximum());
        return;
    }
    log->appendPlainText(line);
}

bool TKV3::autoTestStopped()
{
    QCoreApplication::processEvents();
    return !ui->btnAutoStop->isEnabled();
}

void TKV3::btnAutoStartClick(QObject* /*Sender*/)
{
    ui->btnAutoStop->setEnabled(true);

    appendAutoLog(kv3::dateTimeText(), QStringLiteral("RFID读取>>"));
    btnRFIDReadClick(nullptr);
    kv3::setLabelText(ui->lblAutoRFID, ui->lblRFID->text());
    appendAutoLog(QStringLiteral("RFID卡号"), ui->lblRFID->text());
    if (autoTestStopped())
        return;

    appendAutoLog(kv3::dateTimeText(), QStringLiteral("IButton读取>>"));
    btnIbuttonReadClick(nullptr);
    kv3::setLabelText(ui->lblAutoIbutton, ui->lblIbuttonID->text());
    appendAutoLog(QStringLiteral("IButton"), ui->lblIbuttonID->text());
    if (autoTestStopped())
        return;

    appendAutoLog(kv3::dateTimeText(), QStringLiteral("磁卡读取>>"));
    btnCardReadClick(nullptr);
    kv3::setLabelText(ui->lblAutoCard1, ui->lblCard1->text());
    kv3::setLabelText(ui->lblAutoCard2, ui->lblCard2->text());
    kv3::setLabelText(ui->lblAutoCard3, ui->lblCard3->text());
    appendAutoLog(QStringLiteral("磁轨1"), ui->lblCard1->text());
    appendAutoLog(QStringLiteral("磁轨2"), ui->lblCard2->text());
    appendAutoLog(QStringLiteral("磁轨3"), ui->lblCard3->text());
    if (autoTestStopped())
        return;

    btnDrawerClick(nullptr);

    if (!kv3::defaultPrintDestination())
        throw kv3::Kv3Error(QStringLiteral("There is no default printer currently selected"));
    if (ui->pgcForm->currentWidget() != ui->tsAutoTest ||
        !ui->pgcForm->isTabVisible(ui->pgcForm->indexOf(ui->tsAutoTest)))
        return;
    const QString dir = QDir::currentPath();
    kv3::saveAutoLog(dir, ui->mmoAutoLog->toPlainText().split(QLatin1Char('\n')));
    kv3::printTextFile(QDir(dir).absoluteFilePath(kv3::kAutoLogFileName));
}

void TKV3::btnAutoStopClick(QObject* /*Sender*/)
{
    ui->btnAutoStop->setEnabled(false);
}

void TKV3::btnAutoRFIDClick(QObject* /*Sender*/)
{
    if (!kv3::firstLineIsAccessCode(ui->mmoAutoLog->toPlainText(), kv3::accessCode()))
        return;
    showReportLog();
    ui->mmoAutoLog->clear();
}
