#include "MainForm.h"
#include "link/Requests.h"

void TKV3::btnGuestClick(QObject* /*Sender*/)
{
}

kv3::ByteBuffer TKV3::GuestCmd(const QString& Value, int32_t RYn)
{
    return kv3::GuestCmd(Value, RYn);
}
