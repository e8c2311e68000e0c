// The main window: seven page buttons, the page control with the seven test pages,
// the hidden report log, and the HID controller. Each page's handlers live in their
// own file (RfidPage.cpp, CardPage.cpp, ...).
#pragma once

#include "DesignScale.h"
#include "ErrorBox.h"
#include "hid/Backend.h"
#include "hid/HidController.h"
#include "hid/HidDevice.h"
#include "link/ByteBuffer.h"
#include "link/ReplyParsing.h"

#include <QImage>

#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <utility>

namespace Ui {
class TKV3;
}

class QAbstractButton;
class QPlainTextEdit;
class TfrmMessage;

class TKV3 : public QWidget
{
    Q_OBJECT
public:
    // Builds the window and its controls, scaled from 110 dpi to dpi, with the HID
    // controller on backend (the default backend when none is given).
    explicit TKV3(std::unique_ptr<hid::Backend> backend = {}, double dpi = kv3::screenDpi(),
                  QWidget* parent = nullptr);
    ~TKV3() override;

    // Creates the window and then runs FormCreate, as start-up does once every control
    // exists; an error there is shown in the error box and creation goes on. FormCreate
    // runs after the whole constructor chain, so a derived form's overrides take part.
    template <class Form = TKV3, class... Args> static std::unique_ptr<Form> create(Args&&... args)
    {
        auto form = std::make_unique<Form>(std::forward<Args>(args)...);
        kv3::guarded([&] { form->FormCreate(form.get()); });
        return form;
    }

    // The controls as laid out in MainForm.ui, by their object names.
    const Ui::TKV3& controls() const { return *ui; }

    // Reveals the report log group and widens the window to take it, keeping its place.
    void showReportLog();

    // The prompt window; set by start-up (and tests) once it exists.
    TfrmMessage* frmMessage = nullptr;
    // Owned by the window.
    hid::HidController* HidCtl = nullptr;
    // The magnetic stripe test's pass counter.
    int32_t nCard = 0;

    // Reply handlers, attached to the terminal endpoint's data event by the reader tests.
    void HidCtlDeviceData_RFID(hid::HidDevice& HidDev, uint8_t ReportID, const uint8_t* Data, uint16_t Size);
    void HidCtlDeviceData_Card(hid::HidDevice& HidDev, uint8_t ReportID, const uint8_t* Data, uint16_t Size);
    void HidCtlDeviceData_IButton(hid::HidDevice& HidDev, uint8_t ReportID, const uint8_t* Data,
                                  uint16_t Size);

    // The customer display frame for a text and display selector.
    kv3::ByteBuffer GuestCmd(const QString& Value, int32_t RYn);

public slots:
    void FormCreate(QObject* Sender = nullptr);
    // Shows the page whose index is Sender's "Tag" property, as its only tab.
    void btnOnClick(QObject* Sender = nullptr);
    void btnRFIDReadClick(QObject* Sender = nullptr);
    void btnCardReadClick(QObject* Sender = nullptr);
    void btnIbuttonReadClick(QObject* Sender = nullptr);
    void btnGuestClick(QObject* Sender = nullptr);
    void btnDrawerClick(QObject* Sender = nullptr);
    void btnPrintClick(QObject* Sender = nullptr);
    void cbbPrintImageChange(QObject* Sender = nullptr);
    void btnAutoStartClick(QObject* Sender = nullptr);
    void btnAutoStopClick(QObject* Sender = nullptr);
    void btnAutoRFIDClick(QObject* Sender = nullptr);

protected:
    // A reply as the reply handlers see it, once traced into the report log: the data
    // after the report ID (bytes past the reading buffer read as 0x00), the report
    // count of its report ID bounded by that buffer, and the hex dump of the trace.
    struct TracedReply
    {
        kv3::ReplyBytes data;
        int count;
        QString dump;
    };
    TracedReply traceReply(hid::HidDevice& HidDev, uint8_t ReportID, const uint8_t* Data);
    // Inserts an entry above the first line of the report log.
    void addReportTrace(const QString& entry);
    hid::DataHandler replyHandler(void (TKV3::*handler)(hid::HidDevice&, uint8_t, const uint8_t*, uint16_t));

    // Appends " first: second " as the last line(s) of the automatic test log.
    void appendAutoLog(const QString& first, const QString& second);
    // Handles waiting input (a press of Stop among it); true when Stop was pressed.
    bool autoTestStopped();
    // The picture job on the default printer; the picture at its own pixel size.
    void printPicture(const QImage& picture);
    // The first line of a memo as the memo shows it, wrapped at its width.
    static QString firstDisplayedLine(const QPlainTextEdit* memo);

    // The picture-list step of FormCreate: fills cbbPrintImage and loads its first entry.
    virtual void fillPictureList();

private:
    using Handler = void (TKV3::*)(QObject*);
    void connectHandlers();
    void onClick(QAbstractButton* button, Handler handler);

    std::unique_ptr<Ui::TKV3> ui;
    // The preview's picture: the last one that loaded; what the print button prints.
    QImage m_picture;
    kv3::DesignScale m_scale;
};
