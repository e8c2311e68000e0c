// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayProcedure.h"

#include "link/Requests.h"
#include "link/Terminal.h"

namespace kv3 {

void DisplayProcedure::run(const QString& line)
{
    const auto session = m_terminal.open();
    session->write(displayRequest(session->outputReportLength(), session->GetReportID(kRequestReportCount),
                                  session->GetReportID(kDisplayTextReportCount), line));
}

} // namespace kv3
