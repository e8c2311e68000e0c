// A text with a disambiguation: lupdate writes its comment between source and translation.
#include "Page.h"

void Page::fill()
{
    button->setText(tr("开始"));
    box->setText(tr("Stop the run", "a button's tip"));
}
