// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProfileLimits.h"

namespace kv3 {

std::optional<Limit> limitOf(const TestProfile& profile, QStringView step, QStringView key)
{
    const ProfileValue* value = profile.value(step, key);
    const Reading* reading = findReading(key);
    const StepReading* stepReading = findStepReading(step, key);
    if (!value || !reading || !stepReading)
        return std::nullopt;
    const LimitReason reason = value->pattern ? stepReading->patternReason : stepReading->reason;
    Limit::Reason why = [reason](const QString& read, const QString& limit) {
        return reason.of(read, limit);
    };
    switch (reading->limit) {
    case LimitKind::None:
        break;
    case LimitKind::Exactly:
        return Limit::exactly(value->text, std::move(why));
    case LimitKind::OrPattern:
        return value->pattern ? Limit::matching(value->text, std::move(why))
                              : Limit::exactly(value->text, std::move(why));
    case LimitKind::HexPrefix:
        return Limit::beginsWith(value->text, std::move(why));
    case LimitKind::AtMost:
        return Limit::atMost(value->text.toLongLong(), reading->unit, std::move(why));
    }
    return std::nullopt;
}

} // namespace kv3
