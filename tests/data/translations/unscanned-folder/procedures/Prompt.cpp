// A folder no list names: it is scanned like every other.
#include <QCoreApplication>

QString promptText()
{
    return QCoreApplication::translate("Prompt", "请刷卡...");
}
