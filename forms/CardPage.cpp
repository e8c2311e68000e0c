#include "MainForm.h"

void TKV3::btnCardReadClick(QObject* /*Sender*/)
{
}

void TKV3::HidCtlDeviceData_Card(hid::HidDevice& /*HidDev*/, uint8_t /*ReportID*/, const uint8_t* /*Data*/,
                                 uint16_t /*Size*/)
{
}
