// Print page: the test pictures, the cutter and the picture print.
#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

namespace Ui {
class PrintPage;
}

class PrintPage : public QWidget
{
    Q_OBJECT
public:
    explicit PrintPage(QWidget* parent = nullptr);
    ~PrintPage() override;

    const Ui::PrintPage& controls() const { return *ui; }

    // Fills the picture list from the folder "Image" and loads its first entry.
    virtual void fillPictureList();
    // Loads the picture the list names into the preview; a failed load keeps the old one.
    void cbbPrintImageChange();
    // The cut, then the previewed picture on the default printer.
    void btnPrintClick();

private:
    std::unique_ptr<Ui::PrintPage> ui;
    // The preview's picture: the last one that loaded; what the print button prints.
    QImage m_picture;
};
