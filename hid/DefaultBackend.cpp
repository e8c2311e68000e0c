#include "DefaultBackend.h"

#include "DemoTerminal.h"
#include "HidrawBackend.h"

#include <QtGlobal>

namespace hid {

std::unique_ptr<Backend> makeDefaultBackend()
{
    if (qgetenv(kDemoEnvironmentVariable) == "1")
        return makeDemoTerminal();
    return std::make_unique<HidrawBackend>();
}

} // namespace hid
