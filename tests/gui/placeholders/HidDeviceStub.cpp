// Stands in for hid/HidDevice.cpp until that is merged; the controller stub makes no devices.
#include "hid/HidDevice.h"

namespace hid {
class ReadThread
{
};
} // namespace hid

hid::HidDevice::~HidDevice() = default;
