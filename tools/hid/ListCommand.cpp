// SPDX-License-Identifier: GPL-3.0-or-later
// "kv3-hid list": every HID device the HID layer sees, as the terminal lookup sees it,
// for a technician whose terminal is "not found".
#include "ListCommand.h"

#include "hid/HidController.h"
#include "hid/PlatformBackend.h"
#include "link/DeviceList.h"

#include <cstdio>

int runListCommand(int argc, char**)
{
    if (argc != 0) {
        std::fputs("Usage: kv3-hid list\n", stderr);
        return 2;
    }
    hid::HidController controller(hid::makePlatformBackend());
    controller.refresh();
    std::fputs(kv3::deviceListText(controller).c_str(), stdout);
    return 0;
}
