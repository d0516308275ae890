/*
 * Drives one equaliser panel by clicks and by parameter changes, and checks that its stage
 * buttons, lamps and bypass light agree with the control values. A small fixture owns the session
 * and the panel. Its panel is opened in a separate step, so a test can set parameters before the
 * panel exists. Clicks and parameter changes take effect through the message loop, which has to
 * settle before anything is checked.
 */
#include "panels/units/tests/PanelTestSupport.h"
#include "panels/units/tests/UnitPanelSupport.h"

#include "panels/framework/LED.h"
#include "panels/framework/tests/TestFixtures.h"
#include "panels/units/GR_MAQ2NV.h"

#include <gtest/gtest.h>

using namespace unitpanels;

namespace
{
    struct GrFixture
    {
        // The parameter list is a reference into the session, so fixture has to stay declared
        // before params. The panel is declared last and is therefore destroyed first, while the
        // session it uses still exists.
        GrFixture() : params (fixture.session().getEquipParams ("GR_MAQ2NV_1")) { fixture.setState (2); }

        void open() { panel = build<GR_MAQ2NV> (fixture, "GR_MAQ2NV_1", "GR_MAQ2NV"); }

        void click (juce::Button& b)
        {
            // triggerClick only posts the click. Without settling, the checks would see the state
            // from before it.
            b.triggerClick();
            settle();
        }

        double value (int index) const { return valueOf (panel->widgets.getControlForIndex (index)); }

        SessionFixture fixture;
        AudioParameter::ParamList& params;
        std::unique_ptr<GR_MAQ2NV> panel;
    };
}

TEST (GrMaq2nv, stageButtonsStepTheirSelectorOnlyWhileTheBandIsOn)
{
    GrFixture f;
    f.open();
    auto* lowEnable = f.panel->widgets.getButton (2);
    auto* lowLamp = f.panel->widgets.getControlForIndex (5);

    // Off: the click changes nothing, the lamp stays hidden.
    f.click (f.panel->stageButton (0));
    EXPECT_EQ (f.value (5), 0.0);
    EXPECT_FALSE (lowLamp->isVisible());

    f.click (*lowEnable);
    EXPECT_TRUE (lowLamp->isVisible());
    f.click (f.panel->stageButton (0));
    EXPECT_EQ (f.value (5), 1.0);
    f.click (f.panel->stageButton (0));
    EXPECT_EQ (f.value (5), 0.0);

    // A Q selector goes 0, 1, 2, 0 and its value leaves for the server.
    f.params[6]->setValueNotifyingHost (1.0f);  // "LowMid En L" by automation
    settle();
    EXPECT_TRUE (f.panel->widgets.getControlForIndex (9)->isVisible());
    // Empties the sink so that the message looked for below must come from the Q steps and not
    // from switching the band on.
    f.fixture.sink->clear();

    for (double expected : { 1.0, 2.0, 0.0 })
    {
        f.click (f.panel->stageButton (1));
        EXPECT_EQ (f.value (9), expected);
    }

    f.panel->sendPendingControls();
    const auto sent = sentControls (*f.fixture.sink);
    EXPECT_NE (std::find (sent.begin(), sent.end(), std::make_pair (7, 9)), sent.end());

    f.params[6]->setValueNotifyingHost (0.0f);
    settle();
    EXPECT_FALSE (f.panel->widgets.getControlForIndex (9)->isVisible());
    EXPECT_EQ (f.panel->stageButton (1).getName(), "Lo Mid Q");
}

TEST (GrMaq2nv, stageLampsIgnoreTheMouseAndDisabledBandsShowTheirAllOffPicture)
{
    GrFixture f;
    f.open();

    for (int index : { 5, 9, 13, 17 })
    {
        // Both flags start as true, the opposite of what is expected, so the checks pass only if
        // the call really sets them to false.
        bool self = true, children = true;
        f.panel->widgets.getControlForIndex (index)->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self) << index;
        EXPECT_FALSE (children) << index;
    }

    // All bands off: the all-off pictures lie where the lamps would be.
    auto offImage = renderComponent (*f.panel);
    auto* lamp = f.panel->widgets.getControlForIndex (13);
    saveArtefact (offImage, "GR_MAQ2NV-bands-off.png");

    // The band has to be on before its stage button is clicked, since a click on a disabled band
    // changes nothing.
    f.click (*f.panel->widgets.getButton (10));
    f.click (f.panel->stageButton (2));  // a lit stage, unlike the all-off picture
    auto onImage = renderComponent (*f.panel);
    EXPECT_TRUE (lamp->isVisible());
    bool differs = false;

    // Only pixels inside the lamp's bounds are compared. The band switch has changed too, and its
    // new picture elsewhere on the panel must not count as a difference.
    for (int y = lamp->getY(); y < lamp->getBottom(); ++y)
        for (int x = lamp->getX(); x < lamp->getRight(); ++x)
            differs = differs || onImage.getPixelAt (x, y) != offImage.getPixelAt (x, y);

    EXPECT_TRUE (differs);
}

TEST (GrMaq2nv, theBypassLampFollowsItsSwitchFromTheStart)
{
    GrFixture f;
    // Set before the panel is opened, so the lamp has to take its state from the parameter while
    // the panel is built, with no change message to prompt it.
    f.params[0]->setValueNotifyingHost (1.0f);
    f.open();
    auto& lamp = dynamic_cast<LED&> (f.panel->bypassLamp());
    EXPECT_TRUE (lamp.getState());

    // The switch is already on, so this click turns it off and the lamp must go dark.
    f.click (*f.panel->widgets.getButton (0));
    EXPECT_FALSE (lamp.getState());

    f.click (*f.panel->widgets.getButton (2));  // another switch leaves it alone
    EXPECT_FALSE (lamp.getState());

    f.params[0]->setValueNotifyingHost (1.0f);
    settle();
    EXPECT_TRUE (lamp.getState());
}
