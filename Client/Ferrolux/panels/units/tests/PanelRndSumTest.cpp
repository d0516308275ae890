/*
 * Feeds lists of channel names to an RND_SUM panel and checks what it derives from them: the
 * labels, the pairs of neighbouring channels with one name, the pans of those pairs and the
 * visibility of the link selector. The panel reads the names in a timer callback, which tick()
 * calls directly, so no test waits for real time. Pairs are held by the panel as widget pointers,
 * and the fixture turns them back into channel numbers for comparison.
 */
#include "panels/units/tests/PanelTestSupport.h"
#include "panels/units/tests/UnitPanelSupport.h"

#include "panels/units/RND_SUM.h"
#include "session/Session.h"

#include <gtest/gtest.h>

using namespace unitpanels;

namespace
{
    // The panel gets the addresses of the two selectors, so it is declared after them and after
    // the session and is destroyed first.
    struct SumFixture
    {
        SumFixture()
        {
            fixture.setState (2);
            auto unit = SessionFixture::makeUnit ("RND_SUM_1", "RND_SUM", 12, 0);
            panel = std::make_unique<RND_SUM> (fixture.session(), unit, &link, &midSide,
                                               fixture.session().getEquipParams ("RND_SUM_1"));
            // Sizing the panel runs its first layout, so each test starts with the widgets placed.
            panel->setSize (panel->getImageWidth(), panel->getImageHeight());
        }

        // Stores the names in the session first, then runs the names timer's callback as if it had
        // fired, and lets the messages it posts run.
        void tick (const juce::StringArray& names)
        {
            fixture.session().setChannelNames (names);
            panel->timerCallback (RND_SUM::namesTimer);
            settle();
        }

        /** The pairs as (first channel, second channel), 1-based. */
        std::vector<std::pair<int, int>> pairs() const
        {
            std::vector<std::pair<int, int>> found;

            for (const auto& p : panel->sliderPairs)
            {
                // A knob that belongs to no channel leaves -1 in the pair, which then matches no
                // expected list.
                int a = -1, b = -1;

                for (int c = 0; c < RND_SUM::numChannels; ++c)
                {
                    if (&panel->levelKnob (c) == p.left) a = c + 1;
                    if (&panel->levelKnob (c) == p.right) b = c + 1;
                }

                found.emplace_back (a, b);
            }

            return found;
        }

        SessionFixture fixture;
        juce::ComboBox link, midSide;
        std::unique_ptr<RND_SUM> panel;
    };

    juce::StringArray names (std::initializer_list<const char*> list)
    {
        juce::StringArray a;

        for (auto* n : list)
            a.add (n);

        return a;
    }
}

TEST (RndSum, labelsShowTheLastPathPartCutToTenCharactersWithTheFullNameAsTooltip)
{
    SumFixture f;
    // Covers the edges of the label rule: "TenLetters" has exactly ten characters and stays whole,
    // while "%s%n${HOME}" has eleven and loses its last before the dots. "Folder/" has nothing
    // after its slash and is shown in full. The percent and dollar signs must come out as plain
    // text.
    f.tick (names ({ "Mix/Drums/Kick.wav", "Bass", "Folder/", "Mix/LongFileName1.wav", "TenLetters", "%s%n${HOME}", "" }));

    const char* expected[] = { "Kick.wav", "Bass", "Folder/", "LongFileNa...", "TenLetters", "%s%n${HOME...", "" };

    for (int c = 0; c < 7; ++c)
        EXPECT_EQ (f.panel->labels[(size_t) c].getText(), expected[c]) << c;

    EXPECT_EQ (f.panel->labels[0].getTooltip(), "Mix/Drums/Kick.wav");
    EXPECT_EQ (f.panel->labels[3].getTooltip(), "Mix/LongFileName1.wav");

    // A list shorter than sixteen leaves the other labels empty.
    for (int c = 7; c < RND_SUM::numChannels; ++c)
        EXPECT_TRUE (f.panel->labels[(size_t) c].getText().isEmpty());
}

TEST (RndSum, adjacentChannelsWithOneSourcePairByTheGreedyRule)
{
    struct Case { const char* what; juce::StringArray names; std::vector<std::pair<int, int>> pairs; };
    // Pairing runs from the first channel up, and a channel already in a pair is not used again:
    // three equal names give (1, 2) and leave 3 alone, four give (1, 2) and (3, 4). Names that
    // differ in case, "DAW" and "daw", are not paired either.
    const Case cases[] = {
        { "channels 3 and 4", names ({ "a", "b", "s.wav", "s.wav" }), { { 3, 4 } } },
        { "channels 1 to 3 pair only 1 and 2", names ({ "s", "s", "s" }), { { 1, 2 } } },
        { "channels 1 to 4 make two pairs", names ({ "s", "s", "s", "s" }), { { 1, 2 }, { 3, 4 } } },
        { "8 and 9 pair across the rows", names ({ "", "", "", "", "", "", "", "x", "x" }), { { 8, 9 } } },
        { "empty names never pair", names ({ "", "", "DAW", "daw" }), {} },
        { "no list at all", juce::StringArray(), {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new panel for each case, so that no pairs or names are left from the one before.
        SumFixture f;
        f.tick (c.names);
        EXPECT_EQ (f.pairs(), c.pairs);
        EXPECT_EQ (f.link.isVisible(), ! c.pairs.empty());

        // Channels are counted from 1 and knobs from 0. The first of a pair is panned to 0.0 and
        // the second to 1.0.
        for (const auto& [a, b] : c.pairs)
        {
            EXPECT_EQ (f.panel->panKnob (a - 1).getValue(), 0.0);
            EXPECT_EQ (f.panel->panKnob (b - 1).getValue(), 1.0);
        }
    }
}

TEST (RndSum, unchangedNamesChangeNothingAndAChangeRebuildsEveryPair)
{
    SumFixture f;
    // Makes the pairs (1, 2) and (5, 6), with the two empty names between them left out.
    const auto list = names ({ "s", "s", "", "", "t", "t" });
    // Flushes what building the panel marked, so the sink later holds only what the pairing
    // changed.
    f.panel->sendPendingControls();
    f.fixture.sink->clear();
    f.tick (list);
    ASSERT_EQ (f.pairs().size(), 2u);
    EXPECT_TRUE (f.link.isEnabled());

    // The pans (channels 1, 2, 5 and 6) leave as control changes with the next batch.
    f.panel->sendPendingControls();
    const auto sent = sentControls (*f.fixture.sink);
    // The pan of channel c is control 4 x (c - 1) + 2, so channels 1, 2, 5 and 6 give 2, 6, 18 and
    // 22.
    EXPECT_EQ (sent, (std::vector<std::pair<int, int>> { { 12, 2 }, { 12, 6 }, { 12, 18 }, { 12, 22 } }));

    // A user's turn of a paired pan stays while the names stay.
    f.panel->panKnob (0).setValue (0.5, juce::sendNotificationSync);
    f.tick (list);
    // Had the same list rebuilt the pairs, this pan would be back at 0.0.
    EXPECT_EQ (f.panel->panKnob (0).getValue(), 0.5);

    // Linked: the level knobs of a pair move together in "Absolute" mode.
    f.panel->setLinkMode (2);
    f.panel->levelKnob (0).setValue (0.3, juce::sendNotificationSync);
    settle();
    EXPECT_NEAR (f.panel->levelKnob (1).getValue(), 0.3, 1.0e-6);

    // Any change rebuilds every pair and sets its pans again.
    f.tick (names ({ "s", "s", "", "", "u", "v" }));
    // Only channels 5 and 6 changed their names, yet the untouched pair (1, 2) is made anew, which
    // is why its pan loses the user's 0.5.
    EXPECT_EQ (f.pairs(), (std::vector<std::pair<int, int>> { { 1, 2 } }));
    EXPECT_EQ (f.panel->panKnob (0).getValue(), 0.0);

    // No pair left: the selector hides and no level knob drags another.
    f.tick (names ({ "s", "t" }));
    EXPECT_TRUE (f.pairs().empty());
    EXPECT_FALSE (f.link.isVisible());
    f.panel->levelKnob (0).setValue (0.9, juce::sendNotificationSync);
    settle();
    // Channel 2 keeps the 0.3 it got while linked; the link mode is still set, but without a pair
    // there is no knob to drag.
    EXPECT_NEAR (f.panel->levelKnob (1).getValue(), 0.3, 1.0e-6);
}

TEST (RndSum, everyLayoutHidesTheMidSideSelector)
{
    SumFixture f;
    EXPECT_FALSE (f.midSide.isVisible());
    // A JUCE component starts out invisible, so the selector is shown by hand to give the layout
    // something to hide.
    f.midSide.setVisible (true);
    f.panel->resized();
    EXPECT_FALSE (f.midSide.isVisible());
    EXPECT_EQ (f.panel->labels[8].getBounds(), juce::Rectangle<int> (15, 241, 100, 35));
}
