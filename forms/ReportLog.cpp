// SPDX-License-Identifier: GPL-3.0-or-later
// The report log: every reply the reader tests receive, newest on top.
#include "MainForm.h"
#include "ui_MainForm.h"

#include <QPlainTextEdit>
#include <QTextCursor>

void TKV3::addReportTrace(const QString& entry)
{
    // One paragraph per entry, its lines broken by line separators: the document's
    // cost per paragraph grows with the number of paragraphs, and a trace has up to
    // eleven lines. The text reads back the same, each separator as a line break.
    QString text = entry;
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextDocument* log = ui->mmoLog->document();
    // A trace is no edit of the operator's to undo, and its undo record would keep a
    // second copy of every entry for the life of the process.
    log->setUndoRedoEnabled(false);
    QTextCursor cursor(log);
    // As one edit, the cursor's place is worked out once, not after every line.
    cursor.beginEditBlock();
    cursor.insertText(text + QLatin1Char('\n'));
    cursor.endEditBlock();
    log->setUndoRedoEnabled(true);
}
