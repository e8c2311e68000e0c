#include "DefaultBackend.h"

#include "DemoTerminal.h"
#include "PlatformBackend.h"

#include <QtGlobal>

namespace hid {

std::unique_ptr<Backend> makeDefaultBackend()
{
    if (qgetenv(kDemoEnvironmentVariable) == "1")
        return makeDemoTerminal();
    return makePlatformBackend();
}

} // namespace hid
