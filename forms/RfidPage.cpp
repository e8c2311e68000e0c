// RFID page: reads a contactless card and shows its four number bytes and their value.
#include "LabelText.h"
#include "MainForm.h"
#include "Message.h"
#include "TerminalEndpoint.h"
#include "MainFormUi.h"

#include "link/ReplyParsing.h"
#include "link/Requests.h"

using namespace std::chrono_literals;

namespace {
const QString kNoResult = QStringLiteral("XXXXXXXXXX");
constexpr int kRfidAttempts = 9;
constexpr auto kRfidWait = 1200ms;
constexpr auto kRfidCardReadClose = 100ms;
constexpr auto kRfidFailureClose = 1ms;
} // namespace

void TKV3::btnRFIDReadClick(QObject* /*Sender*/)
{
    TerminalEndpoint endpoint(*HidCtl);
    endpoint->setOnData(replyHandler(&TKV3::HidCtlDeviceData_RFID));
    kv3::setLabelText(ui->lblRFID, kNoResult);
    const kv3::ByteBuffer request = kv3::rfidRequest(endpoint.outputReportLength(), endpoint.reportIdForCount(8));
    for (int attempt = kRfidAttempts; attempt > 0; --attempt) {
        frmMessage->lblMessage->setText(QStringLiteral("RFID请刷卡..."));
        frmMessage->Timer->setInterval(kRfidWait);
        frmMessage->ShowModal();
        endpoint.write(request);
        if (frmMessage->lblMessage->text() == QLatin1String("OK"))
            break;
    }
}

void TKV3::HidCtlDeviceData_RFID(hid::HidDevice& HidDev, uint8_t ReportID, const uint8_t* Data, uint16_t /*Size*/)
{
    const kv3::ReplyBytes data = traceReply(HidDev, ReportID, Data).data;
    if (!kv3::isCardReadReply(data)) {
        kv3::setLabelText(ui->lblRFID, QStringLiteral("Fail"));
        frmMessage->Timer->setInterval(kRfidFailureClose);
        return;
    }
    frmMessage->lblMessage->setText(QStringLiteral("OK"));
    frmMessage->Timer->setInterval(kRfidCardReadClose);
    kv3::setLabelText(ui->lblRFID, kv3::cardText(data));
}
