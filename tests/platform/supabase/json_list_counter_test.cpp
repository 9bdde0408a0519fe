#include "platform/supabase/json_list_counter.h"

#include <gtest/gtest.h>

namespace tovira {
namespace {

// Items counted as they begin, whichever way the text is cut into pieces: brackets, commas and
// quotes inside strings (escaped quotes too) and nested lists and objects are no item borders.
TEST(JsonListCounter, CountsTheTopLevelItemsWhereverThePiecesAreCut)
{
    struct Case
    {
        const char *text;
        qsizetype items;
    };
    const Case cases[] = {
        { "[]", 0 },
        { " [ ] ", 0 },
        { R"([{"a":1}])", 1 },
        { R"([{"name":"x, [y] {z}","q":"say \"],[\" \\"},{"n":[1,[2,3],{"b":[]}]}, 7 ,"s",null])", 5 },
        { R"([[],[[]],{}])", 3 },
        // Not a list: nothing counts, whatever follows.
        { R"({"rows":[1,2,3]})", 0 },
        { R"("[1,2]")", 0 },
    };
    for (const Case &c : cases) {
        const QByteArrayView text(c.text);
        SCOPED_TRACE(c.text);
        for (qsizetype cut = 0; cut <= text.size(); ++cut) {
            JsonListCounter counter;
            counter.feed(text.first(cut));
            EXPECT_EQ(counter.feed(text.sliced(cut)), c.items) << "cut at " << cut;
        }
    }
    // An item counts from its first character, before the rest of it arrives.
    JsonListCounter counter;
    EXPECT_EQ(counter.feed(R"([{"id":1},{"i)"), 2);
}

} // namespace
} // namespace tovira
