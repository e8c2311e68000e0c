// SPDX-License-Identifier: GPL-3.0-or-later
// An export's way to its file: passes every write on to the real device and keeps the
// system's reason for the first that failed (a full disk, a file system gone). A file
// device's own errorString() does not keep it: the next write clears it, and a failed
// export used to say only "Unknown error".
#pragma once

#include <QIODevice>
#include <QString>

namespace kv3 {

class CheckedOutput : public QIODevice
{
public:
    // Open for writing, unbuffered: what is written is at once in target's hands.
    explicit CheckedOutput(QIODevice& target);

    // Flushes a file device's buffer to the system; false when anything failed.
    bool finish();
    bool failed() const { return !m_reason.isEmpty(); }
    // The system's words for the first failure (errno's, else the device's).
    QString reason() const { return m_reason; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    void fail();

    QIODevice& m_target;
    QString m_reason;
};

} // namespace kv3
