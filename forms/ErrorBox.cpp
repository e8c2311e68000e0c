// SPDX-License-Identifier: GPL-3.0-or-later
#include "ErrorBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace kv3 {

namespace {

MessagePresenter& errorPresenter()
{
    static MessagePresenter presenter;
    return presenter;
}

MessagePresenter& messagePresenter()
{
    static MessagePresenter presenter;
    return presenter;
}

void showBox(QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, applicationTitle(), text, QMessageBox::Ok, QApplication::activeWindow());
    // Messages name files and printers, whose names may hold anything.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

QString applicationTitle()
{
    return applicationTitle(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

QString applicationTitle(const QString& name)
{
    const QString stem = name.left(name.indexOf(QLatin1Char('.')));
    if (stem.isEmpty())
        return stem;
    return stem.left(1) + stem.mid(1).toLower();
}

void showErrorBox(const QString& message)
{
    const QString text = errorBoxText(message);
    if (errorPresenter())
        errorPresenter()(applicationTitle(), text);
    else
        showBox(QMessageBox::Critical, text);
}

void showMessage(const QString& text)
{
    if (messagePresenter())
        messagePresenter()(applicationTitle(), text);
    else
        showBox(QMessageBox::NoIcon, text);
}

void setErrorBoxPresenter(MessagePresenter presenter)
{
    errorPresenter() = std::move(presenter);
}

void setMessageBoxPresenter(MessagePresenter presenter)
{
    messagePresenter() = std::move(presenter);
}

} // namespace kv3
