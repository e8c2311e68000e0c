// Whether this build's PostgreSQL client can give what an address asks of TLS: the
// Linux build can; the Windows package's libpq has no TLS. One file per system.
#pragma once

#include "LineAddress.h"

namespace kv3 {

// Why the address cannot be used here (empty when it can).
QString tlsProblem(const LineAddress& address);

} // namespace kv3
