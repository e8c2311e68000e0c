#include "MainForm.h"

void TKV3::btnAutoStartClick(QObject* /*Sender*/)
{
}

void TKV3::btnAutoStopClick(QObject* /*Sender*/)
{
}

void TKV3::btnAutoRFIDClick(QObject* /*Sender*/)
{
}
