// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProfileLimits.h"

namespace kv3 {

namespace {

std::optional<Limit> replyLimit(const std::optional<qint64>& ms,
                                RecordedText (*reason)(const QString& read, const QString& limit))
{
    if (!ms)
        return std::nullopt;
    return Limit::atMost(*ms, findReading(reading::kReply)->unit, reason);
}

std::optional<Limit> trackLimit(const std::optional<TrackLimit>& limit, int track)
{
    if (!limit)
        return std::nullopt;
    if (limit->pattern)
        return Limit::matching(limit->text, [track](const QString& read, const QString& pattern) {
            return limitReason::trackPattern(track + 1, pattern, read);
        });
    return Limit::exactly(limit->text, [track](const QString& read, const QString& expected) {
        return limitReason::track(track + 1, expected, read);
    });
}

// A reason whose template takes the limit's value first, then the reading.
template <RecordedText (*reason)(const QString&, const QString&)>
RecordedText valueThenRead(const QString& read, const QString& value)
{
    return reason(value, read);
}

} // namespace

std::optional<Limit> limitOf(const TestProfile& profile, QStringView step, QStringView key)
{
    const QString replyKey = findReading(reading::kReply)->key();
    if (step == step::kRfid) {
        if (key == reading::kCard && profile.rfidCard)
            return Limit::exactly(*profile.rfidCard, valueThenRead<limitReason::rfidCard>);
        if (key == reading::kNumber && profile.rfidNumber)
            return Limit::exactly(QString::number(*profile.rfidNumber),
                                  valueThenRead<limitReason::rfidNumber>);
        if (key == replyKey)
            return replyLimit(profile.rfidReplyMs, limitReason::rfidReply);
    } else if (step == step::kCard) {
        for (int track = 0; track < 3; ++track) {
            if (key == reading::track(track))
                return trackLimit(profile.tracks[track], track);
        }
        if (key == replyKey)
            return replyLimit(profile.stripeReplyMs, limitReason::stripeReply);
    } else if (step == step::kIbutton) {
        if (key == reading::kKey && profile.keyPrefix)
            return Limit::beginsWith(*profile.keyPrefix, valueThenRead<limitReason::keyPrefix>);
        if (key == replyKey)
            return replyLimit(profile.ibuttonReplyMs, limitReason::ibuttonReply);
    }
    return std::nullopt;
}

} // namespace kv3
