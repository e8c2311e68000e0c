// SPDX-License-Identifier: GPL-3.0-or-later
// The mark a demo run puts in the automatic test's log ahead of its first line, so
// that neither the saved log nor its printout can pass for a unit's test. A production
// run's log has none.
#pragma once

#include <QStringList>

namespace kv3 {

// " 演示模式: 未连接真实终端 ", a line as the sequence logs its lines. Fixed Chinese like
// the log's other texts: the file says the same whatever the window's language.
QStringList demoRunMark();

} // namespace kv3
