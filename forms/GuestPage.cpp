// Customer display page: sends the memo's first displayed line to the display.
#include "MainForm.h"
#include "TerminalEndpoint.h"
#include "MainFormUi.h"

#include "link/Requests.h"

void TKV3::btnGuestClick(QObject* /*Sender*/)
{
    if (ui->cbbGuestType->currentIndex() < 0) {
        kv3::showMessage(ui->cbbGuestType->placeholderText());
        return;
    }
    {
        TerminalEndpoint endpoint(*HidCtl);
        const uint16_t length = endpoint.outputReportLength();
        endpoint.write(kv3::displayRequest(length, endpoint.reportIdForCount(8), endpoint.reportIdForCount(40),
                                           firstDisplayedLine(ui->mmGuest)));
    }
    ui->mmGuest->clear();
}

kv3::ByteBuffer TKV3::GuestCmd(const QString& Value, int32_t RYn)
{
    return kv3::GuestCmd(Value, RYn);
}
