// SPDX-License-Identifier: GPL-3.0-or-later
// Shared set-up of the window tests: fonts, captured message boxes, the windows built
// on a HID backend without devices, and waiting on the event loop.
#pragma once

#include "forms/MainForm.h"
#include "forms/MainFormUi.h"
#include "hid/Backend.h"
#include "records/Record.h"

#include <QLineEdit>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

struct ShownBox
{
    QString caption;
    QString text;
};

class GuiTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The main window after FormCreate, as start-up leaves it (not shown).
    static std::unique_ptr<TKV3> makeMainWindow(double dpi = kv3::kDesignDpi);
    // The same, recording into databasePath().
    std::unique_ptr<TKV3> makeRecordingWindow() const;

    // Records in the work folder's own database, made by station "bench-1" and operator
    // "王工" in demo mode.
    kv3::RecordSetup recordSetup(const QString& serialPattern = {}) const;
    // Beside the work folder, whose files some tests count.
    QString databasePath() const { return recordsDir.filePath(QStringLiteral("records.sqlite")); }
    // Every run the window recorded, with its steps, oldest first, once all is written
    // (into databasePath() unless another path is given).
    QList<kv3::TestRun> recordedRuns(const TKV3& window, const QString& path = {}) const;

    // Each test runs in a folder of its own, the process's current directory, which
    // holds "Image" with one 4 × 3 bitmap "test.bmp", as a bench PC's tool folder does.
    QTemporaryDir workDir;
    QTemporaryDir recordsDir;
    QString previousDir;

    std::vector<ShownBox> errorBoxes;
    std::vector<ShownBox> messageBoxes;
};

// Every control of the main window and its pages by its object name, as one record:
// the window's own, each page's, and the pages themselves (tsRFID ... tsAutoTest).
struct Controls : Ui::TKV3,
                  Ui::RfidPage,
                  Ui::CardPage,
                  Ui::PrintPage,
                  Ui::IbuttonPage,
                  Ui::GuestPage,
                  Ui::DrawerPage,
                  Ui::AutoTestPage
{
    QWidget* tsRFID = nullptr;
    QWidget* tsCard = nullptr;
    QWidget* tsPrint = nullptr;
    QWidget* tsIbutton = nullptr;
    QWidget* tsGuest = nullptr;
    QWidget* tsDrawer = nullptr;
    QWidget* tsAutoTest = nullptr;
};
Controls controlsOf(const TKV3& window);

// The main window built on a HID backend, recording as records says (not at all without).
std::unique_ptr<TKV3> mainWindowOn(std::unique_ptr<hid::Backend> backend, double dpi,
                                   const std::optional<kv3::RecordSetup>& records = {});
// The serial field of the window.
QLineEdit* serialField(const TKV3& window);
// A step's measurements as "key=value ...", in order.
QString measurementsOf(const kv3::TestStep& step);

// The control named name below root, of kind T; a test failure when there is none.
template <class T> T* control(const QWidget& root, const QString& name)
{
    T* found = root.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

// Runs the event loop for the given real time.
void processEventsFor(std::chrono::milliseconds duration);
