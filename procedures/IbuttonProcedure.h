// SPDX-License-Identifier: GPL-3.0-or-later
// The iButton test: one request, one prompt of 5 s; the reply's bytes are the result.
#pragma once

#include "ReaderProcedure.h"
#include "Results.h"

namespace kv3 {

struct Reply;

class IbuttonProcedure : public ReaderProcedure<IbuttonResult>
{
public:
    static constexpr std::chrono::milliseconds kKeyWait{5000};
    static constexpr std::chrono::milliseconds kKeyReadClose{100};
    inline static const QString kPromptText = QStringLiteral("读IButton信息");

    using ReaderProcedure::ReaderProcedure;

    // Throws Kv3Error when the terminal is not there; then nothing has changed.
    IbuttonResult run();

private:
    void handle(const Reply& reply);
};

} // namespace kv3
