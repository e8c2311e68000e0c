#include "LineTls.h"

namespace kv3 {

// Debian's libpq speaks TLS.
QString tlsProblem(const LineAddress&)
{
    return {};
}

} // namespace kv3
