// kv3-bench: start-up only. No command line is read; the HID layer alone looks at its
// demo switch, and the report log's access code is the one setting.
#include "forms/Fonts.h"
#include "forms/MainForm.h"
#include "forms/Message.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Where the settings live: ~/.config/kv3-bench/kv3-bench.conf
    QCoreApplication::setOrganizationName(QStringLiteral("kv3-bench"));
    QCoreApplication::setApplicationName(QStringLiteral("kv3-bench"));
    kv3::installFonts();

    // FormCreate runs in here; an error in it is shown before the window is.
    const auto KV3 = TKV3::create();
    TfrmMessage frmMessage(KV3.get());
    KV3->frmMessage = &frmMessage;

    KV3->show();
    return app.exec();
}
