// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandOptions.h"

#include "Version.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kv3 {

namespace {

constexpr int kHelpColumn = 18; // where an option's help starts: "  --operator NAME "

QString entry(const CommandOption& option)
{
    return option.value.isEmpty() ? option.name : option.name + u' ' + option.value;
}

} // namespace

std::function<QString(const QString&)> takeSwitch(bool& into)
{
    return [&into](const QString&) {
        into = true;
        return QString();
    };
}

std::function<QString(const QString&)> takeValue(QString& into, const QString& empty)
{
    return [&into, empty](const QString& value) {
        if (value.isEmpty() && !empty.isEmpty())
            return empty;
        into = value;
        return QString();
    };
}

const CommandOption* CommandOptions::find(const QString& name) const
{
    for (const CommandOption& option : m_options) {
        if (option.name == name)
            return &option;
    }
    return nullptr;
}

OptionsRead CommandOptions::read(const QStringList& arguments) const
{
    QStringList words;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QLatin1String("--")) {
            words += arguments.mid(i + 1);
            break;
        }
        const CommandOption* option = find(arg);
        QString value;
        bool attached = false; // "--db=PATH": the value in the same argument
        if (const qsizetype equals = arg.indexOf(u'=');
            !option && arg.startsWith(QLatin1String("--")) && equals > 2) {
            option = find(arg.left(equals));
            if (option && option->value.isEmpty())
                return QStringLiteral("%1 takes no value").arg(option->name);
            value = arg.mid(equals + 1);
            attached = option != nullptr;
        }
        if (!option) {
            if (arg.startsWith(u'-') && arg.size() > 1)
                return QStringLiteral("unknown option %1").arg(arg);
            words += arg;
            continue;
        }
        if (!option->value.isEmpty() && !attached) {
            if (i + 1 >= arguments.size())
                return option->missing.isEmpty() ? QStringLiteral("%1 needs a value").arg(option->name)
                                                 : option->missing;
            value = arguments[++i];
        }
        if (option->take) {
            if (QString problem = option->take(value); !problem.isEmpty())
                return problem;
        }
    }
    return words;
}

QString CommandOptions::synopsis(int indent, int width) const
{
    QString text;
    int column = indent;
    for (const CommandOption& option : m_options) {
        if (!option.inSynopsis)
            continue;
        const QString item = u'[' + entry(option) + u']';
        if (column > indent && column + 1 + item.size() > width) {
            text += u'\n' + QString(indent, u' ');
            column = indent;
        } else if (column > indent) {
            text += u' ';
            ++column;
        }
        text += item;
        column += int(item.size());
    }
    return text;
}

QString CommandOptions::help() const
{
    QString text;
    const QString under(kHelpColumn, u' ');
    for (const CommandOption& option : m_options) {
        if (option.help.isEmpty())
            continue;
        QString head = QStringLiteral("  ") + entry(option);
        const QStringList lines = option.help.split(u'\n');
        // A name too long for its column has its help begin on the next line.
        if (head.size() >= kHelpColumn)
            text += head + u'\n' + under + lines.first() + u'\n';
        else
            text += head.leftJustified(kHelpColumn) + lines.first() + u'\n';
        for (qsizetype i = 1; i < lines.size(); ++i)
            text += under + lines[i] + u'\n';
    }
    return text;
}

bool writeStandardOutput(const QString& text, QString* reason)
{
    const QByteArray bytes = text.toUtf8();
    errno = 0;
    const bool written =
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size()) &&
        std::fflush(stdout) == 0;
    if (!written && reason)
        *reason = QString::fromLocal8Bit(std::strerror(errno ? errno : EIO));
    return written;
}

int answerStandardOutput(const char* program, const QString& text, const char* what)
{
    QString reason;
    if (writeStandardOutput(text, &reason))
        return 0;
    std::fprintf(stderr, "%s: cannot write the %s: %s\n", program, what, reason.toUtf8().constData());
    return 2;
}

std::optional<int> answerVersionOrHelp(const char* program, const QStringList& words,
                                       const std::function<QString()>& help)
{
    if (words.contains(QStringLiteral("--version")))
        return answerStandardOutput(program, versionText(QString::fromLatin1(program)), "version");
    if (words.contains(QStringLiteral("--help")) || words.contains(QStringLiteral("-h")))
        return answerStandardOutput(program, help(), "help");
    return std::nullopt;
}

} // namespace kv3
