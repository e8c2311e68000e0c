#include "MainForm.h"

void TKV3::fillPictureList()
{
}

void TKV3::cbbPrintImageChange(QObject* /*Sender*/)
{
}

void TKV3::btnPrintClick(QObject* /*Sender*/)
{
}
