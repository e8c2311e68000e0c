#include "MainForm.h"

void TKV3::btnIbuttonReadClick(QObject* /*Sender*/)
{
}

void TKV3::HidCtlDeviceData_IButton(hid::HidDevice& /*HidDev*/, uint8_t /*ReportID*/, const uint8_t* /*Data*/,
                                    uint16_t /*Size*/)
{
}
