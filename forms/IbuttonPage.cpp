// iButton page: reads a touched key and shows the bytes of the reply.
#include "LabelText.h"
#include "MainForm.h"
#include "Message.h"
#include "TerminalEndpoint.h"
#include "MainFormUi.h"

#include "link/Requests.h"

using namespace std::chrono_literals;

namespace {
const QString kNoResult = QStringLiteral("XXXXXXXXXX");
constexpr auto kKeyWait = 5000ms;
constexpr auto kKeyReadClose = 100ms;
} // namespace

void TKV3::btnIbuttonReadClick(QObject* /*Sender*/)
{
    TerminalEndpoint endpoint(*HidCtl);
    endpoint->setOnData(replyHandler(&TKV3::HidCtlDeviceData_IButton));
    kv3::setLabelText(ui->lblIbuttonID, kNoResult);
    const kv3::ByteBuffer request =
        kv3::ibuttonRequest(endpoint.outputReportLength(), endpoint.reportIdForCount(8));
    frmMessage->lblMessage->setText(QStringLiteral("读IButton信息"));
    frmMessage->Timer->setInterval(kKeyWait);
    endpoint.write(request);
    frmMessage->ShowModal();
}

void TKV3::HidCtlDeviceData_IButton(hid::HidDevice& HidDev, uint8_t ReportID, const uint8_t* Data,
                                    uint16_t /*Size*/)
{
    const TracedReply reply = traceReply(HidDev, ReportID, Data);
    frmMessage->Timer->setInterval(kKeyReadClose);
    kv3::setLabelText(ui->lblIbuttonID, reply.dump);
}
