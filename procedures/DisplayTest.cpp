#include "DisplayTest.h"

#include "link/Requests.h"
#include "link/Terminal.h"

namespace kv3 {

void DisplayTest::run(const QString& line)
{
    const auto session = m_terminal.open();
    session->write(displayRequest(session->outputReportLength(), session->reportIdForCount(8),
                                  session->reportIdForCount(40), line));
}

} // namespace kv3
