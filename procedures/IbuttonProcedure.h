// SPDX-License-Identifier: GPL-3.0-or-later
// The iButton test: one request, one prompt of 5 s; the reply's bytes are the result.
#pragma once

#include "ReaderProcedure.h"
#include "Results.h"

#include <QByteArray>
#include <QStringList>
#include <optional>

namespace kv3 {

struct Reply;

struct IbuttonResult
{
    QString label = kNoResult; // the hex dump of the last reply
    QByteArray key;            // the counted bytes of the last reply
    int replies = 0;
    std::optional<double> replyMs; // the answer time of the last reply

    static const QString& test();
    bool passed() const { return replies > 0; }
    ReaderResult reading() const;
};

class IbuttonProcedure : public ReaderProcedure<IbuttonResult>
{
public:
    static constexpr std::chrono::milliseconds kKeyWait{5000};
    static constexpr std::chrono::milliseconds kKeyReadClose{100};
    inline static const QString kPromptText = QStringLiteral("读IButton信息");
    // The automatic test's log line before it, and the station runner's help of it.
    inline static const QString kLogTitle = QStringLiteral("IButton读取>>");
    inline static const QStringList kHelp{
        QStringLiteral("reads an iButton key (a prompt of 5 s); passes with a reply")};

    using ReaderProcedure::ReaderProcedure;

    // Throws Kv3Error when the terminal is not there; then nothing has changed.
    IbuttonResult run();

private:
    void handle(const Reply& reply);
};

} // namespace kv3
