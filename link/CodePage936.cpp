#include "CodePage936.h"

#include <QStringEncoder>

namespace kv3 {

QByteArray codePage936(QStringView codePoint)
{
    QStringEncoder gbk("windows-936");
    return gbk.encode(codePoint);
}

} // namespace kv3
