// SPDX-License-Identifier: GPL-3.0-or-later
#include "JsonDuplicateKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace kv3 {

namespace {

// A walk over text QJsonDocument has already accepted: only the shape matters here, so
// scalars are skipped, and strings are decoded only where they are keys (by QJsonDocument
// itself, so that "c\u0061rd" and "card" are one key).
class DuplicateScan
{
public:
    explicit DuplicateScan(const QByteArray& json) : m_json(json) {}

    QList<QStringList> run()
    {
        value();
        return m_found;
    }

private:
    void blanks()
    {
        while (m_at < m_json.size() &&
               (m_json[m_at] == ' ' || m_json[m_at] == '\t' || m_json[m_at] == '\n' || m_json[m_at] == '\r'))
            ++m_at;
    }

    // The string at m_at (its opening quote), as written, quotes included.
    QByteArray stringToken()
    {
        const qsizetype begin = m_at++;
        while (m_at < m_json.size() && m_json[m_at] != '"')
            m_at += m_json[m_at] == '\\' ? 2 : 1;
        ++m_at;
        return m_json.mid(begin, m_at - begin);
    }

    void value()
    {
        blanks();
        if (m_at >= m_json.size())
            return;
        switch (m_json[m_at]) {
        case '{':
            object();
            break;
        case '[':
            array();
            break;
        case '"':
            stringToken();
            break;
        default:
            while (m_at < m_json.size() && !QByteArrayView(",]} \t\r\n").contains(m_json[m_at]))
                ++m_at;
        }
    }

    void object()
    {
        ++m_at;
        QSet<QString> keys;
        for (;;) {
            blanks();
            if (m_at >= m_json.size() || m_json[m_at] == '}')
                break;
            if (m_json[m_at] == ',') {
                ++m_at;
                continue;
            }
            const QByteArray token = stringToken();
            const QString key = QJsonDocument::fromJson("[" + token + "]").array().at(0).toString();
            m_path.append(key);
            if (keys.contains(key))
                m_found.append(m_path);
            keys.insert(key);
            blanks();
            ++m_at; // the colon
            value();
            m_path.removeLast();
        }
        ++m_at;
    }

    void array()
    {
        ++m_at;
        for (;;) {
            blanks();
            if (m_at >= m_json.size() || m_json[m_at] == ']')
                break;
            if (m_json[m_at] == ',') {
                ++m_at;
                continue;
            }
            value();
        }
        ++m_at;
    }

    const QByteArray& m_json;
    qsizetype m_at = 0;
    QStringList m_path;
    QList<QStringList> m_found;
};

} // namespace

QList<QStringList> duplicateJsonKeys(const QByteArray& json)
{
    return DuplicateScan(json).run();
}

} // namespace kv3
