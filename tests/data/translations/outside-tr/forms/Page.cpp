// An English text built outside tr(), which no .ts file can ever hold.
#include "Page.h"

void Page::fill()
{
    button->setText(tr("开始"));
    box->setText(tr("Start the run", "a button's tip"));
    label->setText(QStringLiteral("Swipe the card %1").arg(count));
}
