// Cash drawer page: the drawer command goes to the receipt printer as a raw document.
#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class DrawerPage;
}

class DrawerPage : public QWidget
{
    Q_OBJECT
public:
    explicit DrawerPage(QWidget* parent = nullptr);
    ~DrawerPage() override;

    const Ui::DrawerPage& controls() const { return *ui; }

    // Drawer 1 when rbDrawer1 is checked, else drawer 0.
    int chosenDrawer() const;
    void btnDrawerClick();

private:
    std::unique_ptr<Ui::DrawerPage> ui;
};
