// SPDX-License-Identifier: GPL-3.0-or-later
// Print page: the test pictures, the cutter and the picture print.
#pragma once

#include "TestPage.h"

#include <QImage>
#include <QWidget>
#include <memory>

namespace Ui {
class PrintPage;
}
namespace kv3 {
class RunRecording;
}

class PrintPage : public TestPage
{
    Q_OBJECT
public:
    explicit PrintPage(kv3::RunRecording& records, QWidget* parent = nullptr);
    ~PrintPage() override;

    const Ui::PrintPage& controls() const { return *ui; }

    // Fills the picture list from the folder "Image" and loads its first entry.
    virtual void fillPictureList();
    // Loads the picture the list names into the preview; a failed load keeps the old one.
    void cbbPrintImageChange();
    // The cut, then the previewed picture on the default printer; recorded as the test
    // "picture", with the listed file and the cut.
    void btnPrintClick();

private:
    std::unique_ptr<Ui::PrintPage> ui;
    kv3::RunRecording& m_records;
    // The preview's picture: the last one that loaded; what the print button prints.
    QImage m_picture;
    int m_loadedIndex = -1; // the list entry whose picture m_picture is
};
