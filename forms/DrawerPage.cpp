#include "MainForm.h"

void TKV3::btnDrawerClick(QObject* /*Sender*/)
{
}
