/*
 * Tests one two-channel panel through a shared fixture that builds it, clicks its buttons and
 * reads its controls. The tests cover ratio stepping, the swap of makeup knobs by the iron
 * switches, the channel configuration buttons and the meters. Changes are started both from the
 * panel and from the parameters, since the widgets have to follow either route. In the pairs used
 * here, a right-channel control has the index of its left one plus 12, such as 5 and 17 or 6 and
 * 18.
 */
#include "panels/units/tests/PanelTestSupport.h"
#include "panels/units/tests/UnitPanelSupport.h"

#include "panels/framework/Indicator.h"
#include "panels/units/WESA_NG.h"
#include "session/Equip.h"

#include <gtest/gtest.h>

using namespace unitpanels;

namespace
{
    struct WesaFixture
    {
        // Six zeros by default, one per meter. Passing fewer leaves the later meters without a
        // value.
        WesaFixture (std::vector<double> meters = std::vector<double> (6, 0.0))
            : panel (build<WESA_NG> (fixture, "WESA_NG_1", "WESA_NG", meters)),
              params (fixture.session().getEquipParams ("WESA_NG_1"))
        {
            // Runs after the panel has been built, because member initialisers finish before the
            // constructor body starts.
            fixture.setState (2);
        }

        // triggerClick() only posts a message in JUCE, so settling here lets callers read the
        // result on the next line.
        void click (juce::Button& b)
        {
            b.triggerClick();
            settle();
        }

        // Reads the widget, not the parameter. Tests that need the parameter's own value go
        // through params.
        double value (int index) const { return valueOf (panel->widgets.getControlForIndex (index)); }

        // Keep this member first. Members are built in declaration order and the other two are
        // made from it; they are destroyed in reverse, so the panel goes before the session it
        // uses.
        SessionFixture fixture;
        std::unique_ptr<WESA_NG> panel;
        AudioParameter::ParamList& params;
    };
}

TEST (WesaNg, ratioButtonsStepWithinTheRange)
{
    WesaFixture f;
    auto* display = dynamic_cast<juce::Slider*> (f.panel->widgets.getControlForIndex (5));
    // Synchronous notification runs the listeners before setValue() returns, so the click that
    // follows starts from the new value.
    display->setValue (0.0, juce::sendNotificationSync);
    f.click (f.panel->ratioDown (0));
    EXPECT_EQ (f.value (5), 0.0);

    display->setValue (4.0, juce::sendNotificationSync);
    f.click (f.panel->ratioUp (0));
    // The display runs from 0 to 4 and a step at either end stays put rather than wrapping round.
    EXPECT_EQ (f.value (5), 4.0);

    display->setValue (2.0, juce::sendNotificationSync);
    f.click (f.panel->ratioDown (0));
    EXPECT_EQ (f.value (5), 1.0);
    f.click (f.panel->ratioUp (0));
    EXPECT_EQ (f.value (5), 2.0);

    // The right pair acts on the right display only; its buttons end at 708 and 825.
    f.click (f.panel->ratioUp (1));
    EXPECT_EQ (f.value (17), 2.0);  // default 1, one up
    EXPECT_EQ (f.value (5), 2.0);
    EXPECT_EQ (f.panel->ratioDown (1).getRight(), 708);
    EXPECT_EQ (f.panel->ratioUp (1).getRight(), 825);

    // A click on the display itself passes through.
    bool self = true, children = true;
    // Both flags start true, so a false afterwards must come from the call.
    f.panel->widgets.getControlForIndex (5)->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
}

TEST (WesaNg, ironSwapsTheMakeupKnobsAndBothIronsTurnTheChannelButtonsRed)
{
    WesaFixture f;
    auto* makeup = f.panel->widgets.getControlForIndex (3);
    auto* ironMakeup = f.panel->widgets.getControlForIndex (4);
    auto* ironPad = f.panel->widgets.getControlForIndex (7);
    // juce::Image is a counted handle, so this picture stays available for comparison after the
    // button is given another.
    const auto green = f.panel->channelButton (0).getNormalImage();

    // Iron L off.
    EXPECT_TRUE (makeup->isVisible());
    EXPECT_TRUE (f.panel->stripOf (3)->isVisible());
    EXPECT_EQ (makeup->getPosition(), juce::Point<int> (119, 230));
    EXPECT_EQ (f.panel->stripOf (3)->getPosition(), juce::Point<int> (106, 219));
    EXPECT_FALSE (ironMakeup->isVisible());
    EXPECT_FALSE (f.panel->stripOf (4)->isVisible());
    // The pad behaves differently from the iron makeup knob: with iron off it stays visible but
    // disabled, and only its strip is hidden.
    EXPECT_TRUE (ironPad->isVisible());
    EXPECT_FALSE (ironPad->isEnabled());
    EXPECT_FALSE (f.panel->stripOf (7)->isVisible());

    f.click (f.panel->ironToggle (0));
    EXPECT_EQ (f.params[6]->getValue(), 1.0f);
    EXPECT_FALSE (makeup->isVisible());
    EXPECT_TRUE (ironMakeup->isVisible());
    EXPECT_TRUE (ironPad->isEnabled());
    EXPECT_TRUE (f.panel->stripOf (7)->isVisible());
    // One iron alone must not change the colour. A single pixel is enough to tell the two pictures
    // apart.
    EXPECT_TRUE (f.panel->channelButton (0).getNormalImage().getPixelAt (5, 5) == green.getPixelAt (5, 5));

    // Iron R by automation: both on, all three buttons red; one off, green again.
    f.params[18]->setValueNotifyingHost (1.0f);
    settle();
    EXPECT_FALSE (f.panel->widgets.getControlForIndex (15)->isVisible());

    for (int k = 0; k < 3; ++k)
        EXPECT_FALSE (f.panel->channelButton (k).getNormalImage().getPixelAt (5, 5) == green.getPixelAt (5, 5)) << k;

    // Switches the left iron off while the right stays on, so red needs both and not merely
    // either.
    f.click (f.panel->ironToggle (0));
    EXPECT_TRUE (f.panel->channelButton (2).getNormalImage().getPixelAt (5, 5) == green.getPixelAt (5, 5));
}

TEST (WesaNg, linkedIronsSwapBothChannels)
{
    WesaFixture f;
    // With linking on, one click has to move both iron controls, and each channel then hides its
    // own ordinary makeup knob.
    f.panel->setLinkMode (2);
    f.click (f.panel->ironToggle (0));
    EXPECT_EQ (f.value (6), 1.0);
    EXPECT_EQ (f.value (18), 1.0);
    EXPECT_FALSE (f.panel->widgets.getControlForIndex (3)->isVisible());
    EXPECT_FALSE (f.panel->widgets.getControlForIndex (15)->isVisible());
}

TEST (WesaNg, channelButtonsSetTheConfigurationAndFollowItWhateverMovesIt)
{
    WesaFixture f;
    EXPECT_TRUE (f.panel->channelButton (1).getToggleState());  // the default, 1
    // JUCE treats group 0 as no group, so a non-zero id is needed for the buttons to exclude one
    // another.
    EXPECT_NE (f.panel->channelButton (0).getRadioGroupId(), 0);

    f.click (f.panel->channelButton (2));
    EXPECT_TRUE (f.panel->channelButton (2).getToggleState());
    EXPECT_FALSE (f.panel->channelButton (1).getToggleState());
    EXPECT_EQ (f.value (11), 2.0);
    // The parameter stores a normalised 0 to 1 value, so it is converted back before being
    // compared with button number 2.
    EXPECT_FLOAT_EQ (f.params[11]->convertFrom0to1 (f.params[11]->getValue()), 2.0f);

    // A preset or automation moves the buttons too.
    f.params[11]->setValueNotifyingHost (f.params[11]->convertTo0to1 (0.0f));
    settle();
    EXPECT_TRUE (f.panel->channelButton (0).getToggleState());
    EXPECT_FALSE (f.panel->channelButton (2).getToggleState());

    // The configuration widget itself is never shown.
    EXPECT_EQ (f.panel->widgets.getControlForIndex (11)->getParentComponent(), nullptr);
}

TEST (WesaNg, levelMetersCountLampsAndCompressionMetersShowLevels)
{
    WesaFixture f ({ 3.9, 0.5, 12.0 });  // three values: the right meters rest
    f.panel->refreshMeters();
    std::vector<int> frames;

    for (int k = 0; k < 6; ++k)
        frames.push_back (f.panel->widgets.getMeter (k)->getCurrentFrame());

    // Lamp counts drop the fraction and stop at 10, so 3.9 shows 3 and 12 shows 10. The
    // compression meter between them is a needle, where 0.5 is frame 45.
    EXPECT_EQ (frames, (std::vector<int> { 3, 45, 10, 0, 0, 0 }));

    // A negative level must rest at frame 0 instead of producing a negative frame number.
    f.panel->getUnit()->meterValues.set (0, -0.5);
    f.panel->refreshMeters();
    EXPECT_EQ (f.panel->widgets.getMeter (0)->getCurrentFrame(), 0);
}
