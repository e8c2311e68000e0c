#include "LineTls.h"

namespace kv3 {

// The Windows package's libpq is built without OpenSSL: a URI that asks for TLS would
// otherwise fail with libpq's own words, or (sslmode=prefer) quietly go unencrypted.
QString tlsProblem(const LineAddress& address)
{
    if (!address.asksForTls())
        return {};
    return QStringLiteral("The server address asks for TLS (sslmode=%1), and this Windows build's PostgreSQL "
                          "client has no TLS: use sslmode=disable on a trusted network, or the Linux build")
        .arg(address.parameter(QStringLiteral("sslmode")));
}

} // namespace kv3
