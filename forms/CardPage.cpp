// Magnetic stripe page: reads the three tracks of a card, one swipe per track.
#include "LabelText.h"
#include "MainForm.h"
#include "Message.h"
#include "TerminalEndpoint.h"
#include "MainFormUi.h"

#include "link/ReplyParsing.h"
#include "link/Requests.h"

#include <QCoreApplication>

using namespace std::chrono_literals;

namespace {
const QString kNoResult = QStringLiteral("XXXXXXXXXX");
constexpr auto kSwipeWait = 11000ms;
constexpr auto kTrackReadClose = 1000ms;
const QString kFirstSwipe = QStringLiteral("磁条卡请刷卡...");
const QString kNextSwipe = QStringLiteral("请再次刷卡...");
} // namespace

void TKV3::btnCardReadClick(QObject* /*Sender*/)
{
    TerminalEndpoint endpoint(*HidCtl);
    for (QLabel* label : {ui->lblCard1, ui->lblCard2, ui->lblCard3})
        kv3::setLabelText(label, kNoResult);
    kv3::ByteBuffer request =
        kv3::trackRequest(endpoint.outputReportLength(), endpoint.reportIdForCount(8), kv3::kTrackMask[0]);
    endpoint->setOnData(replyHandler(&TKV3::HidCtlDeviceData_Card));
    for (int pass = 0; pass < 3; ++pass) {
        nCard = pass;
        if (pass > 0)
            kv3::setTrackMask(request, kv3::kTrackMask[pass]);
        endpoint.write(request);
        frmMessage->lblMessage->setText(pass == 0 ? kFirstSwipe : kNextSwipe);
        frmMessage->Timer->setInterval(kSwipeWait);
        frmMessage->ShowModal();
        QCoreApplication::processEvents();
    }
}

void TKV3::HidCtlDeviceData_Card(hid::HidDevice& HidDev, uint8_t ReportID, const uint8_t* Data, uint16_t /*Size*/)
{
    const TracedReply reply = traceReply(HidDev, ReportID, Data);
    if (kv3::isTraceOnlyTrackReply(reply.data))
        return;
    frmMessage->Timer->setInterval(kTrackReadClose);
    const QString text = kv3::trackText(reply.data, reply.count);
    QLabel* const labels[] = {ui->lblCard1, ui->lblCard2, ui->lblCard3};
    if (nCard < 0 || nCard > 2)
        return;
    frmMessage->lblMessage->setText(QStringLiteral("磁轨%1读取...").arg(nCard + 1));
    kv3::setLabelText(labels[nCard], text);
}
