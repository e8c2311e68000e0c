// SPDX-License-Identifier: GPL-3.0-or-later
// Cash drawer page: the drawer command goes to the receipt printer as a raw document.
#pragma once

#include "TestPage.h"

#include <QWidget>
#include <memory>

namespace Ui {
class DrawerPage;
}
namespace kv3 {
class RunRecording;
}

class DrawerPage : public TestPage
{
    Q_OBJECT
public:
    explicit DrawerPage(kv3::RunRecording& records, QWidget* parent = nullptr);
    ~DrawerPage() override;

    const Ui::DrawerPage& controls() const { return *ui; }

    // Drawer 1 when rbDrawer1 is checked, else drawer 0.
    int chosenDrawer() const;
    // Opens the chosen drawer, recorded with the serial of the serial field.
    void btnDrawerClick();
    // Opens the chosen drawer; what the automatic test runs.
    void openChosenDrawer();

private:
    std::unique_ptr<Ui::DrawerPage> ui;
    kv3::RunRecording& m_records;
};
