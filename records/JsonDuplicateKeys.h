// SPDX-License-Identifier: GPL-3.0-or-later
// The keys a JSON text gives more than once in one object. QJsonDocument keeps only the
// last of them without a word, so a file whose second "card" silently replaces the first
// is found here instead.
#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace kv3 {

// Each key given again in its object, as the path of keys that leads to it (a key of
// the outermost object is a path of one), in the order they appear. The text must be
// JSON that QJsonDocument has read without error; within arrays, objects are looked
// into too, and their index is no part of the path.
QList<QStringList> duplicateJsonKeys(const QByteArray& json);

} // namespace kv3
