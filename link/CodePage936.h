// Code page 936 (GBK), the display's character set, one code point at a time: Qt's
// converter where Qt has it (built with ICU, as on Linux: CodePage936.cpp), the
// system's own on Windows (CodePage936Windows.cpp), where Qt without ICU has none.
#pragma once

#include <QByteArray>
#include <QStringView>

namespace kv3 {

// The bytes of one code point (a surrogate pair, or a single code unit). Empty when
// the converter gives nothing for it; '?' when the code page lacks it.
QByteArray codePage936(QStringView codePoint);

} // namespace kv3
