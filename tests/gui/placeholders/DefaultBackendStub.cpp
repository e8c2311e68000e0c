// Stands in for hid/DefaultBackend.cpp until that is merged.
#include "EmptyBackend.h"
#include "hid/DefaultBackend.h"

std::unique_ptr<hid::Backend> hid::makeDefaultBackend()
{
    return std::make_unique<EmptyBackend>();
}
