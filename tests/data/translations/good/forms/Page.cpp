// Translated, specified, logged and command-line texts: nothing for the check to find.
#include "Page.h"

void Page::fill()
{
    button->setText(tr("开始"));
    box->setText(tr("Start the run", "a button's tip"));
    error = QStringLiteral("There is no default printer currently selected");
    qWarning("the page could not be filled in time");
    name = QStringLiteral("auto");
}
