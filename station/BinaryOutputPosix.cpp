#include "ResultOutput.h"

namespace station {

// Standard output passes bytes as they are already.
void binaryStandardOutput()
{
}

} // namespace station
