#include "Page.h"

void Page::fill()
{
    button->setText(tr("开始"));
    box->setText(tr("Start the run", "a button's tip"));
}
