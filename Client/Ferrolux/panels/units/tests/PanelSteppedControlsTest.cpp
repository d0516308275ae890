/*
 * Checks how panel sliders turn values into picture frames and how clicks step them, on panels
 * built over a session fixture. The first test sets a slider synchronously and reads the frame it
 * then shows. The second clicks one of two like controls on the same panel and follows the values
 * of both. Neither looks at what goes to the server.
 */
#include "panels/units/tests/UnitPanelSupport.h"

#include "panels/framework/SliderCustom.h"
#include "panels/framework/tests/TestFixtures.h"
#include "panels/units/ALT_RS124.h"
#include "panels/units/NEVE_1064.h"
#include "panels/units/RND_MBP.h"
#include "panels/units/SSL_GCOMP.h"
#include "panels/units/WA_EQPWA.h"

#include <gtest/gtest.h>

#include <set>

using namespace unitpanels;

TEST (PanelSteppedControls, eachPositionShowsItsOwnFrame)
{
    const struct
    {
        const char* what;
        Builder build;
        int index;
        double value;
        int frame;
    } cases[] = {
        { "SSL_GCOMP Ratio, first", builder<SSL_GCOMP> ("SSL_GCOMP_1", "SSL_GCOMP"), 2, 0.0, 0 },
        { "SSL_GCOMP Ratio, last", builder<SSL_GCOMP> ("SSL_GCOMP_1", "SSL_GCOMP"), 2, 2.0, 2 },
        { "WA_EQPWA Low Freq, seventh", builder<WA_EQPWA> ("WA_EQPWA_1", "WA_EQPWA"), 1, 6.0, 6 },
        { "WA_EQPWA High Atten Freq, fifth", builder<WA_EQPWA> ("WA_EQPWA_1", "WA_EQPWA"), 7, 4.0, 4 },
        { "NEVE_1064 Low Freq holding 4 is the last of 5", builder<NEVE_1064> ("NEVE_1064_1", "NEVE_1064"), 5, 4.0, 4 },
        { "ALT_RS124 Attack/Release: a continuous knob over 10 frames, halves away from zero", builder<ALT_RS124> ("ALT_RS124_1", "ALT_RS124"), 1, 4.5, 5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each row gets its own session and panel, so a value set for one row cannot reach the
        // next row of the same unit.
        SessionFixture fixture;
        auto built = c.build (fixture, { 0.0 });
        auto* slider = built.widgets->getSlider (c.index);
        ASSERT_NE (slider, nullptr);
        slider->setValue (c.value, juce::sendNotificationSync);
        EXPECT_EQ (slider->getShownFrame(), c.frame);
    }
}

TEST (PanelSteppedControls, rndMbpSilkStepsOnEachClickAndWrapsAfterTheThird)
{
    SessionFixture fixture;
    auto panel = build<RND_MBP> (fixture, "RND_MBP_1", "RND_MBP");
    auto* silkLeft = panel->widgets.getSlider (9);
    auto* silkRight = panel->widgets.getSlider (22);
    ASSERT_NE (silkLeft, nullptr);
    const auto start = silkLeft->getValue();
    std::vector<double> seen;

    for (int click = 0; click < 3; ++click)
    {
        clickComponent (*silkLeft);
        seen.push_back (silkLeft->getValue());
    }

    EXPECT_EQ (seen.back(), start);
    // From a start value s, the clicks must give two other values and then s again: the set holds
    // three entries only if no click repeats a value.
    EXPECT_EQ (std::set<double> (seen.begin(), seen.end()).size(), 3u);
    EXPECT_EQ (silkRight->getValue(), start);
}
