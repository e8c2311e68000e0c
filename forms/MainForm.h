// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: seven page buttons, the page control with the seven test pages,
// the hidden report log, the terminal and the prompt window. Each page is a class of
// its own (RfidPage, CardPage, ...); the handlers here forward to them.
#pragma once

#include "DesignScale.h"
#include "ErrorBox.h"
#include "link/ByteBuffer.h"
#include "link/Terminal.h"
#include "recording/RunRecording.h"

#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <utility>

namespace Ui {
class TKV3;
}

class AutoTestPage;
class CardPage;
class DrawerPage;
class GuestPage;
class IbuttonPage;
class PrintPage;
class RfidPage;
class SerialBar;
class TfrmMessage;
class VerdictBand;

class TKV3 : public QWidget
{
    Q_OBJECT
public:
    // Builds the window, its pages and the prompt window, scaled from 110 dpi to dpi,
    // on the terminal (the system's HID devices when none is given). Every test button's
    // run is recorded as records says; without it nothing is recorded.
    explicit TKV3(std::unique_ptr<kv3::Terminal> terminal = {}, double dpi = kv3::screenDpi(),
                  const std::optional<kv3::RecordSetup>& records = {}, QWidget* parent = nullptr);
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

    // The window's own controls as laid out in MainForm.ui, by their object names.
    const Ui::TKV3& controls() const { return *ui; }
    RfidPage& rfidPage() const { return *m_rfid; }
    CardPage& cardPage() const { return *m_card; }
    PrintPage& printPage() const { return *m_print; }
    IbuttonPage& ibuttonPage() const { return *m_ibutton; }
    GuestPage& guestPage() const { return *m_guest; }
    DrawerPage& drawerPage() const { return *m_drawer; }
    AutoTestPage& autoTestPage() const { return *m_auto; }
    // The serial field and the records' warning, in the page control's tab row.
    SerialBar& serialBar() const { return *m_serialBar; }
    // The last test's verdict, on the page shown.
    VerdictBand& verdictBand() const { return *m_verdict; }
    kv3::RunRecording& records() const { return *m_records; }

    // Reveals the report log group and widens the window to take it, keeping its place
    // where the widened window fits on its screen, and moving it into the screen where not.
    void showReportLog();

    // The terminal the pages test (the HID controller and the endpoint lookup), and the
    // prompt window they wait in: both made with the window, lent to its pages, and
    // never replaced. For diagnostics and tests.
    kv3::Terminal& terminal() const { return *HidCtl; }
    TfrmMessage& prompt() const { return *frmMessage; }

    // The window's handlers, under the names the tool's documents give them: each
    // forwards to its page (bench/ runs some of them directly). GuestCmd, the customer
    // display frame for a text and display selector, is one of the window's operations
    // in those documents: kept under that name though the display page builds its frame
    // in link/ itself.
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
    // Inserts an entry above the first line of the report log.
    void addReportTrace(const QString& entry);
    // The picture-list step of FormCreate: fills the print page's list and loads its first entry.
    virtual void fillPictureList();

private:
    void addPages();
    void keepOnScreen();

    kv3::Terminal* HidCtl = nullptr;   // a child of the window
    TfrmMessage* frmMessage = nullptr; // a child of the window, hidden until a test waits in it
    bool isPageShown(const QWidget* page) const;

    std::unique_ptr<Ui::TKV3> ui;
    kv3::DesignScale m_scale;
    SerialBar* m_serialBar = nullptr;
    VerdictBand* m_verdict = nullptr;
    kv3::RunRecording* m_records = nullptr;
    RfidPage* m_rfid = nullptr;
    CardPage* m_card = nullptr;
    PrintPage* m_print = nullptr;
    IbuttonPage* m_ibutton = nullptr;
    GuestPage* m_guest = nullptr;
    DrawerPage* m_drawer = nullptr;
    AutoTestPage* m_auto = nullptr;
};
