// SPDX-License-Identifier: GPL-3.0-or-later
// What is wrong with a command line, for kv3-test to print with the usage: the tests'
// options and every command beside them give this one type.
#pragma once

#include <QString>

namespace station {

struct UsageError
{
    QString message;
};

} // namespace station
