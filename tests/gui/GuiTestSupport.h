// Shared set-up of the window tests: fonts, captured message boxes, the windows built
// on a HID backend without devices, and waiting on the event loop.
#pragma once

#include "forms/MainForm.h"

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

    // Each test runs in a folder of its own, the process's current directory, which
    // holds "Image" with one 4 × 3 bitmap "test.bmp", as a bench PC's tool folder does.
    QTemporaryDir workDir;
    QString previousDir;

    std::vector<ShownBox> errorBoxes;
    std::vector<ShownBox> messageBoxes;
};

// The control named name below root, of kind T; a test failure when there is none.
template <class T> T* control(const QWidget& root, const QString& name)
{
    T* found = root.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

// Runs the event loop for the given real time.
void processEventsFor(std::chrono::milliseconds duration);
