// SPDX-License-Identifier: GPL-3.0-or-later
#include "FixturesFile.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

namespace station {

namespace {

const QString kFields = QStringLiteral("NAME TERMINAL PRINTER SERIAL [PROFILE]");

UsageError lineError(int line, const QString& why)
{
    return UsageError{QStringLiteral("line %1: %2").arg(line).arg(why)};
}

std::optional<QString> unlessDash(const QString& field)
{
    if (field == QLatin1String("-"))
        return std::nullopt;
    return field;
}

// A control character other than the tab between fields: a stray CR of a file whose
// lines end in CR alone, or bytes that are no text.
std::optional<char16_t> controlCharacter(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t') || u == 0x7F)
            return u;
    }
    return std::nullopt;
}

// Why a name cannot be a fixture's folder (on Linux or Windows) and its name in the
// results; empty when it can.
QString nameProblem(const QString& name)
{
    if (name == QLatin1String("-") || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("a fixture needs a name, not \"%1\"").arg(name);
    for (const QChar c : name) {
        if (QStringLiteral("/\\:*?\"<>|").contains(c))
            return QStringLiteral("the name %1 is its folder's and cannot hold '%2'").arg(name, c);
    }
    return {};
}

} // namespace

std::variant<QList<Fixture>, UsageError> parseFixtures(QByteArrayView bytes)
{
    if (bytes.size() > kMaxFixturesFileBytes)
        return UsageError{
            QStringLiteral("larger than %1 bytes: not a fixtures file").arg(kMaxFixturesFileBytes)};
    QList<Fixture> fixtures;
    QHash<QString, int> names, terminals, serials; // the line each first stands on
    int number = 0;
    for (qsizetype from = 0; from < bytes.size();) {
        ++number;
        qsizetype end = bytes.indexOf('\n', from);
        if (end < 0)
            end = bytes.size(); // the last line, without its newline
        QByteArrayView raw = bytes.sliced(from, end - from);
        from = end + 1;
        if (raw.endsWith('\r'))
            raw.chop(1);
        if (number == 1 && raw.startsWith("\xEF\xBB\xBF"))
            raw = raw.sliced(3); // the byte-order mark a Windows editor writes
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8(raw);
        if (utf8.hasError())
            return lineError(number, QStringLiteral("not UTF-8 text"));
        if (const auto control = controlCharacter(text))
            return lineError(number,
                             QStringLiteral("control character U+%1")
                                 .arg(QString::number(*control, 16).toUpper().rightJustified(4, u'0')));
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = trimmed.split(QRegularExpression(QStringLiteral("[ \t]+")));
        if (fields.size() < 4 || fields.size() > 5)
            return lineError(number, QStringLiteral("%1 fields where %2 go").arg(fields.size()).arg(kFields));
        Fixture fixture{fields[0],
                        fields[1],
                        unlessDash(fields[2]),
                        unlessDash(fields[3]),
                        fields.size() == 5 ? unlessDash(fields[4]) : std::nullopt,
                        number};
        if (const QString problem = nameProblem(fixture.name); !problem.isEmpty())
            return lineError(number, problem);
        if (fixture.terminal == QLatin1String("-"))
            return lineError(number, QStringLiteral("fixture %1 needs its terminal").arg(fixture.name));
        // Two fixtures on one terminal, or one unit in two fixtures, would test each
        // other's unit.
        if (const int first = names.value(fixture.name))
            return lineError(number,
                             QStringLiteral("fixture %1 is on line %2 already").arg(fixture.name).arg(first));
        if (const int first = terminals.value(fixture.terminal))
            return lineError(
                number, QStringLiteral("terminal %1 is line %2's already").arg(fixture.terminal).arg(first));
        if (fixture.serial) {
            if (const int first = serials.value(*fixture.serial))
                return lineError(
                    number, QStringLiteral("serial %1 is line %2's already").arg(*fixture.serial).arg(first));
            serials.insert(*fixture.serial, number);
        }
        names.insert(fixture.name, number);
        terminals.insert(fixture.terminal, number);
        if (fixtures.size() == kMaxFixtures)
            return lineError(number, QStringLiteral("more than %1 fixtures").arg(kMaxFixtures));
        fixtures.append(fixture);
    }
    if (fixtures.isEmpty())
        return UsageError{QStringLiteral("no fixtures in it")};
    return fixtures;
}

std::variant<QList<Fixture>, UsageError> readFixturesFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return UsageError{
            QStringLiteral("cannot read the fixtures file %1: %2").arg(path, file.errorString())};
    const QByteArray bytes = file.read(kMaxFixturesFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return UsageError{
            QStringLiteral("cannot read the fixtures file %1: %2").arg(path, file.errorString())};
    auto parsed = parseFixtures(bytes);
    if (auto* error = std::get_if<UsageError>(&parsed))
        error->message = path +
                         (error->message.startsWith(QLatin1String("line ")) ? QStringLiteral(", ")
                                                                            : QStringLiteral(": ")) +
                         error->message;
    return parsed;
}

} // namespace station
