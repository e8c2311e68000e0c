// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReaderTests.h"

namespace kv3 {

const ReaderTest* findReaderTest(QStringView name)
{
    for (const ReaderTest& test : readerTests()) {
        if (*test.name == name)
            return &test;
    }
    return nullptr;
}

} // namespace kv3
