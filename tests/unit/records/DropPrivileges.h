// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a child process as an unprivileged user when the tests run as root, so that
// file permissions hold for it. A file per system, chosen in CMake.
#pragma once

#include <QString>

class QProcess;

// Sets process up to run as that user and gives the program to start: a copy in
// folder (which that user can reach) when it is another user, else program itself.
QString dropPrivilegesInChild(QProcess& process, const QString& program, const QString& folder);

// Whether a child started so would be refused writing the read-only file: under Wine
// run by root, Windows's read-only attribute is only a permission that root passes.
bool readOnlyHoldsForChild(const QString& readOnlyFile);
