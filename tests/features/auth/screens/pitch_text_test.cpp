/*
 * Checks how a pitch sentence is cut into the runs before, inside and after its highlight, and how
 * the same runs are joined into rich text.
 */
#include "features/auth/components/pitch_text.h"

#include <gtest/gtest.h>

using namespace tovira;
using namespace Qt::Literals::StringLiterals;

TEST(PitchText, SplitsAtTheFirstOccurrenceOfTheHighlight)
{
    struct Case
    {
        QString pitch;
        QString highlight;
        QString before;
        QString highlighted;
        QString after;
    };
    // The first case holds the highlight twice, and the second occurrence stays in the last run. A
    // missing or empty highlight leaves the whole pitch in the first run.
    const Case cases[] = {
        { u"Works online or offline, online or offline."_s, u"online or offline"_s, u"Works "_s,
            u"online or offline"_s, u", online or offline."_s },
        { u"Plain pitch"_s, u"missing"_s, u"Plain pitch"_s, u""_s, u""_s },
        { u"Plain pitch"_s, u""_s, u"Plain pitch"_s, u""_s, u""_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.highlight.toStdString());
        PitchText text;
        text.setPitch(c.pitch);
        text.setHighlight(c.highlight);
        EXPECT_EQ(text.before(), c.before);
        EXPECT_EQ(text.highlighted(), c.highlighted);
        EXPECT_EQ(text.after(), c.after);
    }
}

TEST(PitchText, RichTextEscapesTheRunsAndColoursTheHighlight)
{
    PitchText text;
    text.setPitch(u"Clinics <small> & big: fast"_s);
    text.setHighlight(u"fast"_s);
    // The pitch's own angle brackets and ampersand come out as entities, while the tags around the
    // highlight remain markup.
    EXPECT_EQ(
        text.richText(), u"Clinics &lt;small&gt; &amp; big: <b><font color=\"#ffd166\">fast</font></b>"_s);
}
