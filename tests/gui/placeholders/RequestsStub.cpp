// Stands in for link/Requests.cpp until that is merged.
#include "link/Requests.h"

kv3::ByteBuffer kv3::GuestCmd(const QString&, int32_t)
{
    return {};
}
