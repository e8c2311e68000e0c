#include "HidrawBackend.h"
#include "PlatformBackend.h"

namespace hid {

std::unique_ptr<Backend> makePlatformBackend()
{
    return std::make_unique<HidrawBackend>();
}

} // namespace hid
