#include "panels/units/tests/PanelTestSupport.h"
#include "panels/units/tests/UnitPanelSupport.h"

#include "ImageList.h"
#include "panels/framework/MyLookAndFeel.h"
#include "panels/framework/tests/TestFixtures.h"
#include "panels/units/bm_lim2/BMPageRules.h"
#include "panels/units/bm_lim2/BM_LIM2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

/*  The limiter panel: its meter model as call sequences, the pages' rules as tables checked
    against the built pages (also after host changes), LINK, the radio pairs, the read-outs,
    the meter feed, and a picture of each page.
*/

using namespace unitpanels;

namespace
{
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinite = std::numeric_limits<float>::infinity();

    //==========================================================================
    // Meter model

    /** A level meter's model laid out at the panel's height for the 380-pixel background. */
    BMLevelMeterModel levelModel()
    {
        BMLevelMeterModel m;
        m.layout (true, 30, 322);  // scale top 7, scale height 293
        return m;
    }

    void feed (BMLevelMeterModel& m, float level, int calls)
    {
        for (int i = 0; i < calls; ++i)
            m.setLevel (level, 0.0f);
    }
}

TEST (BmMeterScale, tableKeysRoundingAndClamping)
{
    const auto& t = BMScale::table();
    const std::pair<int, float> keys[] = { { 0, 0.0f }, { 300, 0.375f }, { 350, 0.4375f }, { 400, 0.5f },
                                           { 500, 0.5625f }, { 600, 0.625f }, { 1200, 0.875f }, { 1800, 0.9375f } };

    for (const auto& [key, fraction] : keys)
        EXPECT_NEAR (t[(size_t) key], fraction, 1.0e-6f) << key;

    EXPECT_NEAR (t[2400], 1.0f, 1.0e-6f);  // 1.00000036 by the formula

    for (size_t k = 1; k < t.size(); ++k)
        ASSERT_GT (t[k], t[k - 1]) << k;

    // Keys: hundredths rounded halves away from zero, held to the table, NaN at the top.
    const std::pair<float, int> dB[] = { { 3.5f, 350 }, { 0.005f, 1 }, { -3.0f, 0 }, { 24.0f, 2400 },
                                         { 1.0e30f, 2400 }, { infinite, 2400 }, { -infinite, 0 }, { notANumber, 0 } };

    for (const auto& [value, key] : dB)
        EXPECT_EQ (BMScale::keyOf (value), key) << value;

    EXPECT_EQ (BMScale::markerKeyOf (0.0f), 300);
    EXPECT_EQ (BMScale::markerKeyOf (20.0f), 2300);
    EXPECT_EQ (BMScale::markerKeyOf (notANumber), 0);
    EXPECT_EQ (BMScale::markerKeyOf (1.0e30f), 2400);

    EXPECT_EQ (BMScale::toSingle (1.0e300), std::numeric_limits<float>::max());
    EXPECT_EQ (BMScale::toSingle (-1.0e300), -std::numeric_limits<float>::max());
    EXPECT_EQ (BMScale::toSingle (std::numeric_limits<double>::infinity()), infinite);
    EXPECT_TRUE (std::isnan (BMScale::toSingle (std::nan (""))));
    EXPECT_EQ (BMScale::toSingle (-3.5), -3.5f);
}

TEST (BmLevelMeterModel, startUpFedSilenceFallsFromAboutMinusTwo)
{
    auto m = levelModel();
    const auto top = (float) m.scaleTop;
    const auto height = (float) m.scaleHeight;
    EXPECT_EQ (m.scaleTop, 7);
    EXPECT_EQ (m.scaleHeight, 322 - 29);

    EXPECT_TRUE (m.setLevel (-60.0f, 0.0f));
    EXPECT_EQ (m.readout, "-2.0");
    EXPECT_NEAR (m.bar.getY(), top + height * BMScale::fractionOf (1.9689f), 0.01f);
    EXPECT_NEAR (m.bar.getBottom(), top + height, 0.01f);

    for (int call = 2; call <= 40; ++call)
    {
        m.setLevel (-60.0f, 0.0f);
        EXPECT_EQ (m.bar.getHeight() == 0.0f, call >= 16) << "call " << call;
        EXPECT_EQ (m.readout == "---", call >= 33) << "call " << call;
    }

    // Settled at -30: no bar, the value shown.
    auto quiet = levelModel();
    feed (quiet, -30.0f, 1000);
    EXPECT_EQ (quiet.readout, "-30.0");
    EXPECT_EQ (quiet.bar.getHeight(), 0.0f);

    // A rise is instant: -3.5 puts the bar's top at 0.4375 of the scale.
    quiet.setLevel (-3.5f, 0.0f);
    EXPECT_EQ (quiet.readout, "-3.5");
    EXPECT_FLOAT_EQ (quiet.bar.getY(), top + height * 0.4375f);
    EXPECT_FLOAT_EQ (quiet.bar.getBottom(), top + height);
}

TEST (BmLevelMeterModel, fullScaleShowsAFullBarAndThePeakAtTheTopAtOnce)
{
    // An absurd level from the unit reads as the read-out's ceiling, not as forty digits.
    for (const auto& [level, text] : { std::pair { 0.0f, "0.0" }, std::pair { 1.2f, "1.2" }, std::pair { 24.0f, "24.0" },
                                       std::pair { 1.0e38f, "24.0" }, std::pair { std::numeric_limits<float>::max(), "24.0" } })
    {
        auto m = levelModel();
        m.setLevel (level, 0.0f);
        EXPECT_EQ (m.readout, text);
        EXPECT_EQ (m.bar.getY(), (float) m.scaleTop);
        EXPECT_EQ (m.bar.getHeight(), (float) m.scaleHeight);
        EXPECT_EQ (m.peakLevel, 0.0f);
        EXPECT_EQ (m.peakLineY, m.scaleTop);

        // Nothing changes on the same value: no repaint.
        EXPECT_FALSE (m.setLevel (level, 0.0f));
    }
}

TEST (BmLevelMeterModel, peakHoldsTwentyCallsThenFallsSlowlyThenFasterToTheFloor)
{
    auto m = levelModel();
    feed (m, -60.0f, 300);
    ASSERT_EQ (m.peakLevel, -24.0f);

    m.setLevel (-6.0f, 0.0f);  // rises the peak and restarts the count
    const auto sixDbLine = m.peakLineY;
    EXPECT_EQ (sixDbLine, (int) (7.0f + 293.0f * 0.625f));

    struct Step
    {
        int calls;
        float peak;
    };

    // Calls of silence after the peak, and where the peak then stands.
    const Step steps[] = { { 20, -6.0f }, { 1, -6.1f }, { 19, -8.0f }, { 1, -8.2f }, { 10, -10.2f }, { 200, -24.0f } };

    for (const auto& s : steps)
    {
        feed (m, -60.0f, s.calls);
        EXPECT_NEAR (m.peakLevel, s.peak, 1.0e-4f) << "after " << m.holdCount;
    }

    EXPECT_EQ (m.peakLineY, 7 + 293);

    // A level above the held peak raises it at once.
    feed (m, -60.0f, 5);
    m.setLevel (-12.0f, 0.0f);
    EXPECT_EQ (m.peakLevel, -12.0f);
    EXPECT_EQ (m.holdCount, 0);
}

TEST (BmLevelMeterModel, thePeakLineAppearsOnCallTwentyOneFromItsStartValue)
{
    auto m = levelModel();
    ASSERT_EQ (m.peakLevel, -23.9f);

    for (int call = 1; call <= 22; ++call)
    {
        m.setLevel (-60.0f, 0.0f);
        EXPECT_EQ (m.peakLineY > 0, call >= 21) << "call " << call;
    }

    EXPECT_EQ (m.peakLineY, 7 + 293);
    EXPECT_EQ (m.peakLevel, -24.0f);
}

TEST (BmLevelMeterModel, clipLampMarkerAndNonFiniteInput)
{
    auto m = levelModel();
    m.setLevel (-10.0f, 0.999f);
    EXPECT_FALSE (m.clipLit());
    EXPECT_TRUE (m.setLevel (-10.0f, 1.0f));
    EXPECT_TRUE (m.clipLit());

    EXPECT_TRUE (m.setMarker (0.0f));
    EXPECT_EQ (m.markerY(), (int) (7.0f + 293.0f * 0.375f));
    EXPECT_FALSE (m.setMarker (0.0f));
    m.setMarker (20.0f);
    EXPECT_EQ (m.markerKey, 2300);
    EXPECT_EQ (BMLevelMeterModel {}.markerY(), -1);  // hidden until the first call

    // NaN and infinities leave everything as it was; the Part's smoothing would keep NaN.
    const auto before = m;

    for (const auto& [level, clip] : { std::pair { notANumber, notANumber }, std::pair { infinite, -infinite }, std::pair { -infinite, notANumber } })
    {
        EXPECT_FALSE (m.setLevel (level, clip));
        EXPECT_EQ (m.smoothedLevel, before.smoothedLevel);
        EXPECT_EQ (m.peakLevel, before.peakLevel);
        EXPECT_EQ (m.holdCount, before.holdCount);
        EXPECT_EQ (m.readout, before.readout);
        EXPECT_TRUE (m.clipLit());
    }
}

TEST (BmGainReductionModel, barFromTheTopOnTheSharedScale)
{
    struct Case
    {
        float dB;
        float height;  // of a 235-pixel meter
        bool repaint;
    };

    BMGainReductionModel m;
    m.layout (false);
    EXPECT_EQ (m.bar.getX(), 5.0f);

    const Case cases[] = { { 0.0f, 0.0f, false },          { 6.0f, 235.0f * 0.625f, true }, { 6.0f, 235.0f * 0.625f, false },
                           { -3.0f, 0.0f, true },          { 24.0f, 235.0f, true },         { 30.0f, 235.0f, true },
                           { notANumber, 235.0f, false },         { infinite, 235.0f, false },          { 3.0f, 235.0f * 0.375f, true } };

    for (const auto& c : cases)
    {
        EXPECT_EQ (m.setGainReduction (c.dB, 235), c.repaint) << c.dB;
        EXPECT_FLOAT_EQ (m.bar.getHeight(), c.height) << c.dB;
        EXPECT_EQ (m.bar.getY(), 0.0f);
    }
}

//==============================================================================
// The panel

namespace
{
    enum Index
    {
        engage = 0, midSide = 1, inputGain = 2, outputGain = 3, linkSwitch = 4, irel = 8, midBoost = 9, midBoostFreq = 10,
        scHpf = 11, hpfFreq = 12, grRange = 13, color = 15, driveA = 17, freqA = 18, mixB = 23, colorMidSide = 24,
        linkMidSide = 26, oddEven = 27, clipper = 28, clipperMix = 29
    };

    struct LimFixture
    {
        LimFixture() : params (fixture.session().getEquipParams ("BM_LIM2_1")) { fixture.setState (2); }

        BM_LIM2& open (std::vector<double> meterValues = std::vector<double> (10, 0.0))
        {
            panel = build<BM_LIM2> (fixture, "BM_LIM2_1", "BM_LIM2", meterValues);
            return *panel;
        }

        /** A change from outside (host automation, a preset), in the parameter's own units. */
        void set (int index, double value)
        {
            auto* p = params[(size_t) index];
            p->setValueNotifyingHost (p->convertTo0to1 ((float) value));
            settle();
        }

        double get (int index) const { return params[(size_t) index]->convertFrom0to1 (params[(size_t) index]->getValue()); }

        void setMeters (std::initializer_list<double> values)
        {
            int i = 0;

            for (auto v : values)
                panel->getUnit()->meterValues.set (i++, v);
        }

        SessionFixture fixture;
        AudioParameter::ParamList& params;
        std::unique_ptr<BM_LIM2> panel;
    };
}

TEST (BmLim2Panel, opensOnLimiterWithItsTabColoursAndMetersPlacedFromTheirNeighbours)
{
    LimFixture f;
    auto& p = f.open();
    ASSERT_EQ (p.getWidth(), 1000);
    ASSERT_EQ (p.getHeight(), 380);

    EXPECT_EQ (p.tabs.getCurrentTabIndex(), BM_LIM2::limiterPage);
    EXPECT_EQ (p.tabs.getTabNames(), juce::StringArray ({ "COLOR", "LIMITER", "CLIPPER" }));
    auto& bar = p.tabs.getTabbedButtonBar();

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (MyLookAndFeel::tabTextColourOf (p.getLookAndFeel(), *bar.getTabButton (i)).getARGB(),
                   i == BM_LIM2::limiterPage ? 0xff48ffffu : 0x99ffffffu);

    EXPECT_EQ (p.tabs.getBounds(), juce::Rectangle<int> (220, 10, 780, 370));
    EXPECT_EQ (p.tabs.getTabBarDepth(), 40);
    EXPECT_EQ (p.limiterTab.getBounds(), p.clipperTab.getBounds());

    const juce::Component* meters[] = { &p.firstInput, &p.secondInput, &p.firstReduction, &p.secondReduction, &p.firstOutput, &p.secondOutput };
    const int xs[] = { 27, 51, 75, 99, 123, 147 };

    for (int i = 0; i < 6; ++i)
    {
        const auto reduction = i == 2 || i == 3;
        EXPECT_EQ (meters[i]->getBounds(), juce::Rectangle<int> (xs[i], reduction ? 47 : 40, 30, reduction ? 380 - 87 : 380 - 58)) << i;
    }

    // Input Gain's marker on the input meters from the start, none on the output meters.
    EXPECT_EQ (p.firstInput.getModel().markerKey, 300);
    EXPECT_EQ (p.secondInput.getModel().markerKey, 300);
    EXPECT_EQ (p.firstOutput.getModel().markerY(), -1);

    // The look's own colours; the pages draw with it.
    auto& look = p.getLookAndFeel();
    EXPECT_EQ (look.findColour (juce::TextButton::buttonColourId).getARGB(), 0x00000000u);
    EXPECT_EQ (look.findColour (juce::ComboBox::backgroundColourId).getARGB(), 0x00000000u);
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xff555555u);
    EXPECT_EQ (&p.limiterTab.getLookAndFeel(), &look);
    EXPECT_EQ (p.engage.findColour (juce::TextButton::textColourOnId).getARGB(), 0xff48ffffu);
    EXPECT_EQ (p.midSide.findColour (juce::TextButton::textColourOffId).getARGB(), 0xff8b8b8bu);

    // The high-pass list's pop-up opens inside the top-level component (here the panel).
    juce::Label label;
    EXPECT_EQ (look.getOptionsForComboBoxPopupMenu (p.limiterTab.hpfFreq, label).getParentComponent(), &p);

    // The selection is not kept: a new panel opens on LIMITER again.
    p.tabs.setCurrentTabIndex (BM_LIM2::clipperPage);
    EXPECT_EQ (f.open().tabs.getCurrentTabIndex(), BM_LIM2::limiterPage);
}

TEST (BmLim2Panel, refreshFeedsEachMeterFromItsValuesAndReadsMissingOnesAsZero)
{
    LimFixture f;
    auto& p = f.open();
    //            in L     clip  in R   clip  out L  clip  out R   clip  GR L  GR R
    f.setMeters ({ -3.0, 1.0, -4.0, 0.0, -5.0, 0.0, -6.0, 1.0, 6.0, 3.0 });
    p.refreshMeters();

    EXPECT_TRUE (p.firstInput.getModel().clipLit());
    EXPECT_FALSE (p.secondInput.getModel().clipLit());
    EXPECT_EQ (p.firstInput.getModel().peakLevel, -3.0f);
    EXPECT_EQ (p.secondInput.getModel().peakLevel, -4.0f);
    EXPECT_EQ (p.firstOutput.getModel().peakLevel, -5.0f);
    EXPECT_EQ (p.secondOutput.getModel().peakLevel, -6.0f);
    EXPECT_TRUE (p.secondOutput.getModel().clipLit());
    EXPECT_FLOAT_EQ (p.firstReduction.getModel().bar.getHeight(), 293.0f * 0.625f);
    EXPECT_FLOAT_EQ (p.secondReduction.getModel().bar.getHeight(), 293.0f * 0.375f);

    // Out-of-range server values: NaN and infinities are ignored, 1e300 saturates at the
    // float range, nothing undefined.
    const auto infinity = std::numeric_limits<double>::infinity();
    f.setMeters ({ std::nan (""), infinity, 1.0e300, -1.0e300, -infinity, 1.0e300, 0.0, 0.0, 1.0e300, std::nan ("") });
    p.refreshMeters();
    EXPECT_EQ (p.firstInput.getModel().peakLevel, -3.0f);
    EXPECT_TRUE (p.firstInput.getModel().clipLit());
    EXPECT_EQ (p.secondInput.getModel().peakLevel, 0.0f);
    EXPECT_EQ (p.secondInput.getModel().bar.getHeight(), 293.0f);
    EXPECT_FALSE (p.secondInput.getModel().clipLit());
    EXPECT_EQ (p.firstOutput.getModel().peakLevel, -5.0f);
    EXPECT_FALSE (p.firstOutput.getModel().clipLit());
    EXPECT_EQ (p.firstReduction.getModel().bar.getHeight(), 293.0f);
    EXPECT_FLOAT_EQ (p.secondReduction.getModel().bar.getHeight(), 293.0f * 0.375f);

    // A record with eight values: both gain-reduction meters receive 0 and show no bar.
    LimFixture eight;
    auto& q = eight.open (std::vector<double> (8, -1.0));
    q.firstReduction.setGainReduction (5.0f);
    q.refreshMeters();
    EXPECT_EQ (q.firstReduction.getModel().bar.getHeight(), 0.0f);
    EXPECT_EQ (q.secondReduction.getModel().bar.getHeight(), 0.0f);
    EXPECT_EQ (q.firstOutput.getModel().peakLevel, -1.0f);
}

TEST (BmLim2Pages, aListOneEntryShortThrowsOutOfRangeAndLeavesNoListener)
{
    LimFixture f;
    juce::TextButton ms;
    BMLevelMeter a (true), b (false);

    const std::pair<const char*, size_t> pages[] = { { "LIMITER", 15 }, { "COLOR", 28 }, { "CLIPPER", 33 } };

    for (const auto& [page, length] : pages)
    {
        SCOPED_TRACE (page);
        const AudioParameter::ParamList whole (f.params.begin(), f.params.begin() + (long) length);
        const AudioParameter::ParamList shortList (whole.begin(), whole.end() - 1);
        // The name as a plain variable: a lambda may not capture a structured binding before C++20
        // compilers that implement it (clang 14 does not).
        const juce::String pageName (page);
        auto make = [&] (const AudioParameter::ParamList& list) -> std::unique_ptr<juce::Component>
        {
            if (pageName == "LIMITER")
                return std::make_unique<LimiterTab> (f.fixture.session(), list, ms, &a, &b);

            if (pageName == "COLOR")
                return std::make_unique<ColorTab> (f.fixture.session(), list, ms);

            return std::make_unique<ClipperTab> (f.fixture.session(), list);
        };

        EXPECT_THROW (make (shortList), std::out_of_range);
        EXPECT_NO_THROW (make (whole));
    }

    // Only the pages that were built and destroyed again listened: clicking M/S now reaches
    // no page, and a parameter change reaches no widget of a failed page.
    ms.triggerClick();
    f.set (14, 3.0);
    SUCCEED();
}

TEST (BmLim2Pages, limiterEnableRulesFollowTheSwitchesAlsoAfterHostChanges)
{
    // The pure rule, as a table.
    using BMPageRules::limiterEnables;
    EXPECT_EQ (limiterEnables ({}), (BMPageRules::LimiterEnables { false, true, false, false, false }));
    EXPECT_EQ (limiterEnables ({ true, true, true, true, true }), (BMPageRules::LimiterEnables { true, false, true, true, true }));
    EXPECT_EQ (limiterEnables ({ .irel = true }), (BMPageRules::LimiterEnables { false, false, false, false, false }));
    EXPECT_EQ (limiterEnables ({ .midBoost = true, .grRange = true }), (BMPageRules::LimiterEnables { false, true, true, false, true }));

    // The built page applies it for every combination, brought by the host.
    LimFixture f;
    f.set (irel, 1.0);
    auto& p = f.open();
    EXPECT_FALSE (p.limiterTab.release.isEnabled());  // IREL on at creation
    EXPECT_FALSE (p.limiterTab.width.isEnabled());

    auto& t = p.limiterTab;
    const int switches[] = { midSide, irel, midBoost, scHpf, grRange };

    for (int combo = 0; combo < 32; ++combo)
    {
        for (int s = 0; s < 5; ++s)
            f.set (switches[s], (combo >> s) & 1);

        const auto want = limiterEnables ({ (combo & 1) != 0, (combo & 2) != 0, (combo & 4) != 0, (combo & 8) != 0, (combo & 16) != 0 });
        SCOPED_TRACE (combo);
        EXPECT_EQ (t.width.isEnabled(), want.width);
        EXPECT_EQ (t.release.isEnabled(), want.release);
        EXPECT_EQ (t.twoKHz.isEnabled(), want.midBoostFreqs);
        EXPECT_EQ (t.sevenKHz.isEnabled(), want.midBoostFreqs);
        EXPECT_EQ (t.hpfFreq.isEnabled(), want.hpfList);
        EXPECT_EQ (t.grRangeKnob.isEnabled(), want.grRangeKnob);
    }

    // A disabled knob draws at half opacity.
    f.set (midSide, 0.0);
    renderComponent (p);
    EXPECT_NEAR (t.width.getAlpha(), 128.0f / 255.0f, 0.01f);
}

TEST (BmLim2Pages, colorAndClipperEnableRulesFollowTheSwitchesAlsoAfterHostChanges)
{
    using BMPageRules::colorEnables;
    //          C      S      L        Link M/S  Mid/Side/Focus  stage
    const std::tuple<bool, bool, bool, bool, bool, bool> rules[] = {
        { false, true, false, false, false, false }, { true, false, false, false, false, true },
        { true, true, false, true, true, true },     { true, true, true, true, false, true },
        { false, true, true, false, false, false },
    };

    for (const auto& [c, s, l, linkOn, msOn, stageOn] : rules)
        EXPECT_EQ (colorEnables ({ c, s, l }), (BMPageRules::ColorEnables { linkOn, msOn, stageOn }));

    LimFixture f;
    auto& p = f.open();
    auto& t = p.colorTab;

    for (int combo = 0; combo < 8; ++combo)
    {
        f.set (color, combo & 1);
        f.set (midSide, (combo >> 1) & 1);
        f.set (linkMidSide, (combo >> 2) & 1);
        const auto want = colorEnables ({ (combo & 1) != 0, (combo & 2) != 0, (combo & 4) != 0 });
        SCOPED_TRACE (combo);
        EXPECT_EQ (t.linkMidSide.isEnabled(), want.linkMidSide);

        for (auto* b : { (juce::Component*) &t.mid, (juce::Component*) &t.side, (juce::Component*) &t.focus })
            EXPECT_EQ (b->isEnabled(), want.midSideFocus);

        for (auto* c : { (juce::Component*) &t.harmA, (juce::Component*) &t.harmB, (juce::Component*) &t.even, (juce::Component*) &t.odd,
                         (juce::Component*) &t.driveA.knob, (juce::Component*) &t.mixB.readout })
            EXPECT_EQ (c->isEnabled(), want.stage);

        EXPECT_TRUE (t.driveA.caption.isEnabled());
    }

    // Link M/S on keeps the pair's lit states and parameter.
    EXPECT_TRUE (t.side.getToggleState());
    EXPECT_EQ (f.get (colorMidSide), 1.0);

    // CLIPPER: off disables its five controls, on enables them, by click and by host.
    auto& c = p.clipperTab;
    const juce::Component* five[] = { &c.mix, &c.readout, &c.trim, &c.saturation, &c.hardClip };

    for (auto* w : five)
        EXPECT_FALSE (w->isEnabled());

    c.clipper.triggerClick();
    settle();
    EXPECT_EQ (f.get (clipper), 1.0);

    for (auto* w : five)
        EXPECT_TRUE (w->isEnabled());

    f.set (clipper, 0.0);

    for (auto* w : five)
        EXPECT_FALSE (w->isEnabled());
}

TEST (BmLim2Pages, linkMovesThePartnerKnobAndItsParameterFromItsReferences)
{
    LimFixture f;
    auto& p = f.open();
    auto& t = p.limiterTab;

    f.set (inputGain, 6.0);
    f.set (outputGain, -2.0);
    f.set (linkSwitch, 1.0);  // by the host: the references are taken now
    EXPECT_DOUBLE_EQ (t.getInputReference(), 6.0);
    EXPECT_DOUBLE_EQ (t.getOutputReference(), -2.0);
    p.sendPendingControls();
    f.fixture.sink->clear();

    // Knob and parameter of the partner move together, and the unit hears the partner.
    t.inputGain.setValue (8.5, juce::sendNotificationSync);
    EXPECT_NEAR (t.outputGain.getValue(), -4.5, 1.0e-9);
    EXPECT_NEAR (f.get (outputGain), -4.5, 1.0e-6);
    EXPECT_EQ (p.firstInput.getModel().markerKey, 1150);
    p.sendPendingControls();
    EXPECT_EQ (sentControls (*f.fixture.sink), (std::vector<std::pair<int, int>> { { 7, inputGain }, { 7, outputGain } }));

    // Moved by the output side, Input Gain is still what the input meters' marker shows.
    t.outputGain.setValue (0.0, juce::sendNotificationSync);
    EXPECT_NEAR (t.inputGain.getValue(), 4.0, 1.0e-9);
    EXPECT_NEAR (f.get (inputGain), 4.0, 1.0e-6);
    EXPECT_EQ (p.secondInput.getModel().markerKey, 700);

    // A preset or the host moving Input Gain moves the partner as a user would.
    f.set (inputGain, 7.0);
    EXPECT_NEAR (t.outputGain.getValue(), -3.0, 1.0e-9);
    EXPECT_NEAR (f.get (outputGain), -3.0, 1.0e-6);

    // Off and on again: new references; with both 0, 15 holds Output at its end, -10.
    f.set (linkSwitch, 0.0);
    f.set (inputGain, 0.0);
    t.outputGain.setValue (0.0, juce::sendNotificationSync);
    EXPECT_EQ (t.inputGain.getValue(), 0.0);  // off: no partner moves
    f.set (linkSwitch, 1.0);
    t.inputGain.setValue (15.0, juce::sendNotificationSync);
    EXPECT_EQ (t.outputGain.getValue(), -10.0);
    EXPECT_EQ (f.get (outputGain), -10.0);
    EXPECT_EQ (t.inputGain.getValue(), 15.0);  // the held partner does not move it back

    // Built with LINK on: the references are the values at construction.
    LimFixture g;
    g.set (inputGain, 6.0);
    g.set (outputGain, -2.0);
    g.set (linkSwitch, 1.0);
    auto& q = g.open();
    q.limiterTab.inputGain.setValue (8.5, juce::sendNotificationSync);
    EXPECT_NEAR (q.limiterTab.outputGain.getValue(), -4.5, 1.0e-9);
    EXPECT_NEAR (g.get (outputGain), -4.5, 1.0e-6);
}

TEST (BmLim2Pages, inputGainMarkerAndHighPassList)
{
    LimFixture f;
    auto& p = f.open();
    auto& t = p.limiterTab;

    for (const auto& [gain, key] : { std::pair { 0.0, 300 }, std::pair { 20.0, 2300 }, std::pair { 8.5, 1150 } })
    {
        f.set (inputGain, gain);
        EXPECT_EQ (p.firstInput.getModel().markerKey, key);
        EXPECT_EQ (p.secondInput.getModel().markerKey, key);
        EXPECT_EQ (p.firstOutput.getModel().markerKey, 0);
    }

    // With LINK off, Output Gain moves nothing else.
    t.outputGain.setValue (5.0, juce::sendNotificationSync);
    EXPECT_NEAR (t.inputGain.getValue(), 8.5, 1.0e-9);
    EXPECT_EQ (p.firstInput.getModel().markerKey, 1150);

    ASSERT_EQ (t.hpfFreq.getNumItems(), 19);

    for (int i = 0; i < 19; ++i)
    {
        EXPECT_EQ (t.hpfFreq.getItemId (i), 20 + 10 * i);
        EXPECT_EQ (t.hpfFreq.getItemText (i), juce::String (20 + 10 * i) + " Hz");
    }

    EXPECT_EQ (t.hpfFreq.getText(), "60 Hz");  // the default 4, shown at once
    f.set (hpfFreq, 18.0);
    EXPECT_EQ (t.hpfFreq.getText(), "200 Hz");

    t.hpfFreq.setSelectedId (90, juce::sendNotificationSync);
    EXPECT_EQ (f.get (hpfFreq), 7.0);
}

TEST (BmLim2Pages, unboundRadioPartnersAlwaysShowParameterZero)
{
    struct Pair
    {
        const char* name;
        int index;
        juce::Button& (*bound) (BM_LIM2&);
        juce::Button& (*partner) (BM_LIM2&);
    };

    const Pair pairs[] = {
        { "7 kHz / 2 kHz", midBoostFreq, [] (BM_LIM2& p) -> juce::Button& { return p.limiterTab.sevenKHz; },
          [] (BM_LIM2& p) -> juce::Button& { return p.limiterTab.twoKHz; } },
        { "Side / Mid", colorMidSide, [] (BM_LIM2& p) -> juce::Button& { return p.colorTab.side; },
          [] (BM_LIM2& p) -> juce::Button& { return p.colorTab.mid; } },
        { "Odd / Even", oddEven, [] (BM_LIM2& p) -> juce::Button& { return p.colorTab.odd; },
          [] (BM_LIM2& p) -> juce::Button& { return p.colorTab.even; } },
    };

    std::set<int> groups;

    for (const auto& pair : pairs)
    {
        SCOPED_TRACE (pair.name);

        for (const auto startsAt : { 1.0, 0.0 })
        {
            LimFixture f;
            f.set (pair.index, startsAt);
            auto& p = f.open();
            auto& bound = pair.bound (p);
            auto& partner = pair.partner (p);

            // At creation exactly one of the two is lit, and it shows the parameter.
            EXPECT_EQ (bound.getToggleState(), startsAt == 1.0);
            EXPECT_EQ (partner.getToggleState(), startsAt == 0.0);
            EXPECT_NE (bound.getRadioGroupId(), 0);
            EXPECT_EQ (bound.getRadioGroupId(), partner.getRadioGroupId());
            groups.insert (bound.getRadioGroupId());

            // Host changes to 1 and back to 0.
            f.set (pair.index, 1.0);
            EXPECT_TRUE (bound.getToggleState());
            EXPECT_FALSE (partner.getToggleState());
            f.set (pair.index, 0.0);
            EXPECT_FALSE (bound.getToggleState());
            EXPECT_TRUE (partner.getToggleState());

            // Clicks: the bound one sets 1, the partner 0 (through the bound one turning off);
            // a click on the lit one leaves it lit.
            f.set (midBoost, 1.0);
            f.set (color, 1.0);
            f.set (midSide, 1.0);
            bound.triggerClick();
            settle();
            EXPECT_EQ (f.get (pair.index), 1.0);
            bound.triggerClick();
            settle();
            EXPECT_TRUE (bound.getToggleState());
            partner.triggerClick();
            settle();
            EXPECT_EQ (f.get (pair.index), 0.0);
            EXPECT_TRUE (partner.getToggleState());
            EXPECT_FALSE (bound.getToggleState());
        }
    }

    EXPECT_EQ (groups.size(), 3u);  // fixed and distinct
}

TEST (BmLim2Pages, aStoredStateReachesThePagesAndSkipsWhatAddressesNoControl)
{
    LimFixture f;
    auto& p = f.open();
    f.fixture.sink->clear();

    // Normalised values, as presets store them; an id beyond the list and a NaN are skipped.
    const auto xml = juce::parseXML ("<Preset><PARAM id=\"15\" value=\"1\"/><PARAM id=\"1\" value=\"1\"/>"
                                     "<PARAM id=\"24\" value=\"0\"/><PARAM id=\"22\" value=\"0.5\"/>"
                                     "<PARAM id=\"99\" value=\"1\"/><PARAM id=\"28\" value=\"nan\"/></Preset>");
    p.loadState (xml.get());
    settle();

    EXPECT_TRUE (p.colorTab.linkMidSide.isEnabled());
    EXPECT_TRUE (p.colorTab.mid.getToggleState());
    EXPECT_FALSE (p.colorTab.side.getToggleState());
    EXPECT_EQ (p.colorTab.freqB.readout.getText(), "630 Hz");
    EXPECT_TRUE (p.limiterTab.width.isEnabled());
    EXPECT_FALSE (p.clipperTab.mix.isEnabled());
    EXPECT_EQ (f.fixture.sink->withId (ClientAudio::msg_base::CONTROLS).size(), 1u);
    EXPECT_TRUE (sentControls (*f.fixture.sink).empty());
}

TEST (BmLim2Pages, readOutsShowTheUnitsTerms)
{
    using namespace BMPageRules;
    const std::pair<double, const char*> percents[] = { { 0, "MIN" }, { 1, "5 %" }, { 19, "95 %" }, { 20, "MAX" }, { 7.9, "35 %" },
                                                        { 5.0e8, "2500000000 %" }, { -1.0, "-5 %" }, { 1.0e9, "" } };

    for (const auto& [v, text] : percents)
        EXPECT_EQ (percentText (v), text) << v;

    const std::pair<double, const char*> freqs[] = { { 0, "20 Hz" }, { 17, "1.0 kHz" }, { 30, "20 kHz" }, { 31, "" }, { -1, "" }, { 1.0e300, "" } };

    for (const auto& [v, text] : freqs)
        EXPECT_EQ (frequencyText (v), text) << v;

    EXPECT_EQ (frequencyTexts().size(), 31);
    ASSERT_EQ (clipperMixTexts().size(), 101);
    const std::pair<double, const char*> mixes[] = { { 20, "6.0 ms" }, { 1, "0.1 ms" }, { 10, "1.3 ms" }, { 99, "150.0 ms" },
                                                     { 100, "CLIP ONLY" }, { 101, "" }, { -0.5, "0.0 ms" }, { std::nan (""), "" } };

    for (const auto& [v, text] : mixes)
        EXPECT_EQ (clipperMixText (v), text) << v;

    // The pages show them from the start and follow their knobs, also when the host moves them.
    LimFixture f;
    auto& p = f.open();
    EXPECT_EQ (p.colorTab.driveA.readout.getText(), "MIN");
    EXPECT_EQ (p.colorTab.mixB.readout.getText(), "MAX");
    EXPECT_EQ (p.colorTab.freqA.readout.getText(), "20 Hz");
    EXPECT_EQ (p.clipperTab.readout.getText(), "6.0 ms");

    f.set (freqA, 17.0);
    f.set (driveA, 19.0);
    f.set (clipperMix, 100.0);
    EXPECT_EQ (p.colorTab.freqA.readout.getText(), "1.0 kHz");
    EXPECT_EQ (p.colorTab.driveA.readout.getText(), "95 %");
    EXPECT_EQ (p.clipperTab.readout.getText(), "CLIP ONLY");

    p.clipperTab.trim.setValue (3.3, juce::sendNotificationSync);
    EXPECT_EQ (p.clipperTab.readout.getText(), "CLIP ONLY");
    EXPECT_EQ (p.clipperTab.trim.getTextFromValue (p.clipperTab.trim.getValue()), "3.3 dB");
    EXPECT_EQ (p.limiterTab.attack.getTextFromValue (p.limiterTab.attack.getValue()), "10.0 ms");
}

TEST (BmLim2Pages, readOutsAndKnobCaptionsKeepEachPagesLook)
{
    LimFixture f;
    auto& p = f.open();

    // The two pages draw their read-outs with slightly different outlines; the rest is shared.
    const std::pair<const juce::Label*, juce::uint32> readouts[] = { { &p.colorTab.driveA.readout, 0xff828282 },
                                                                     { &p.colorTab.mixB.readout, 0xff828282 },
                                                                     { &p.clipperTab.readout, 0xff808080 } };

    for (const auto& [label, outline] : readouts)
    {
        EXPECT_EQ (label->findColour (juce::Label::outlineColourId).getARGB(), outline) << label->getText();
        EXPECT_TRUE (label->findColour (juce::Label::backgroundColourId).isTransparent());
        EXPECT_EQ (label->getJustificationType(), juce::Justification::horizontallyCentred);
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), 12.0f);
        EXPECT_TRUE (label->isVisible());
    }

    // Knob captions sit above their own knob; the value box is below it, frame width + 25 wide.
    const std::tuple<const juce::Label*, const SliderContinuous*, const char*> knobs[] = {
        { &p.limiterTab.inputGainCaption, &p.limiterTab.inputGain, "Input Gain" },
        { &p.limiterTab.releaseCaption, &p.limiterTab.release, "Release" },
        { &p.limiterTab.outputGainCaption, &p.limiterTab.outputGain, "Output Gain" },
        { &p.clipperTab.mixCaption, &p.clipperTab.mix, "Mix" },
        { &p.clipperTab.trimCaption, &p.clipperTab.trim, "Trim" } };

    for (const auto& [caption, knob, text] : knobs)
    {
        EXPECT_EQ (caption->getText(), text);
        EXPECT_EQ (caption->getAttachedComponent(), knob) << text;
        EXPECT_EQ (knob->getTextBoxPosition(), juce::Slider::TextBoxBelow) << text;
        EXPECT_EQ (knob->getTextBoxWidth(), knob->getFrameWidth() + 25) << text;
        EXPECT_TRUE (knob->isVisible()) << text;
    }

    EXPECT_EQ (p.clipperTab.mix.getTextValueSuffix(), " %");
    EXPECT_EQ (p.limiterTab.outputGain.getTextValueSuffix(), " dB");
}

TEST (BmLim2Panel, everyPageRendersWithFedMetersInsideThePanel)
{
    LimFixture f;
    auto& p = f.open();
    f.set (color, 1.0);
    f.set (midSide, 1.0);
    f.set (clipper, 1.0);
    f.set (inputGain, 4.0);

    const auto quiet = renderComponent (p);
    f.setMeters ({ -2.0, 1.0, -3.5, 0.0, -6.0, 0.0, -9.0, 0.0, 4.0, 6.0 });

    for (int i = 0; i < 3; ++i)
        p.refreshMeters();

    std::vector<std::pair<juce::String, juce::Image>> shots;

    for (int page : { BM_LIM2::colorPage, BM_LIM2::limiterPage, BM_LIM2::clipperPage })
    {
        p.tabs.setCurrentTabIndex (page);
        auto* shown = p.tabs.getCurrentContentComponent();
        ASSERT_NE (shown, nullptr);
        EXPECT_EQ (shown->getParentComponent(), &p.tabs);

        for (auto* child : shown->getChildren())
        {
            if (child->isVisible())
            {
                EXPECT_TRUE (shown->getLocalBounds().contains (child->getBounds()))
                    << p.tabs.getTabNames()[page] << " " << child->getBounds().toString();
            }
        }

        const auto image = renderComponent (p);
        EXPECT_FALSE (samePixels (image, quiet));
        shots.emplace_back ("BM_LIM2 " + p.tabs.getTabNames()[page], image);
        EXPECT_TRUE (savePicture (image, "BM_LIM2-" + p.tabs.getTabNames()[page].toLowerCase() + ".png"));
    }

    EXPECT_TRUE (saveContactSheet (shots, "BM_LIM2-pages.png"));

    // The first input meter's bar is drawn in its colour at the bar's middle.
    const auto& m = p.firstInput.getModel();
    const auto at = p.firstInput.getPosition() + m.bar.getCentre().toInt();
    const auto pixel = shots[0].second.getPixelAt (at.x, at.y);
    EXPECT_GT (pixel.getGreen(), 150) << pixel.toString();
    EXPECT_GT (pixel.getBlue(), 150) << pixel.toString();
}

TEST (BmLim2Panel, theKnobImageIsInTheStandInListWithNinetyFrames)
{
    juce::StringArray errors;
    const auto entries = readImageLists (juce::File (FERROLUX_IMAGE_LISTS_DIR), errors);
    const auto* knob = findImageEntry (entries, "Images/Equipment/BM_LIM2/knob_90f.png");
    ASSERT_NE (knob, nullptr);
    EXPECT_EQ (knob->frames, 90);

    LimFixture f;
    auto& p = f.open();
    EXPECT_GT (p.limiterTab.inputGain.getFrameWidth(), 0);
    EXPECT_EQ (p.limiterTab.inputGain.getBounds().getWidth(), p.limiterTab.inputGain.getFrameWidth() + 25);
}
