// SPDX-License-Identifier: GPL-3.0-or-later
// Any file name against the "*.BMP" rule, compared with the rule written the plain
// way: the name ends in a dot and b, m, p, each letter in either case, and only a to z
// fold.
#include "FuzzInput.h"
#include "printing/PictureList.h"

namespace {

bool endsWithBmp(const QString& name)
{
    if (name.size() < 4)
        return false;
    const QString tail = name.right(4);
    const auto is = [](QChar c, char16_t lower) {
        return c.unicode() == lower || c.unicode() == lower - 0x20;
    };
    return tail[0] == u'.' && is(tail[1], u'b') && is(tail[2], u'm') && is(tail[3], u'p');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const bool utf16 = in.byte() & 1;
    const QString name = fuzz::text(in.rest(), utf16);
    FUZZ_CHECK(kv3::matchesBmpPattern(name) == endsWithBmp(name));
    return 0;
}
