// SPDX-License-Identifier: GPL-3.0-or-later
// The limits a test profile puts on the catalog's readings: which of the profile's
// values limits which reading of which step, how, and with which reason.
#pragma once

#include "Limit.h"
#include "TestProfile.h"

#include <optional>

namespace kv3 {

// The profile's limit of the reading (by its key, "reply_ms") of the step; none where
// the profile has none for it.
std::optional<Limit> limitOf(const TestProfile& profile, QStringView step, QStringView key);

} // namespace kv3
