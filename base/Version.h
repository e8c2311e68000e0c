// SPDX-License-Identifier: GPL-3.0-or-later
// The software's one version (cmake/DescribeVersion.cmake makes it at each build): what
// --version prints, the About box shows, each record carries and both packages are
// numbered by.
#pragma once

#include <QString>

namespace kv3 {

// "1.0.0" at a release; "1.0.0+3.g1a2b3c4" three commits after it; "1.0.0~215.g1a2b3c4"
// before the first release.
QString softwareVersion();
// What the build was made from and with: the commit, the Qt it runs on and the system.
QString buildDescription();
// The licence, as an SPDX expression.
inline const QString kLicence = QStringLiteral("GPL-3.0-or-later");
// What "PROGRAM --version" prints: the program and version, then the licence (the
// GNU layout, which help2man reads for the manual pages).
QString versionText(const QString& program);

} // namespace kv3
