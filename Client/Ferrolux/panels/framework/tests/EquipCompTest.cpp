/*
 * Drives a small two-channel panel through the linking, preset, sizing and drawing behaviour it
 * gets from its base class. A test builds the panel on its own session, sets controls with
 * synchronous notifications and usually pumps the message loop so that link callbacks finish
 * before values are read. Link mode 1 leaves pairs independent, 2 copies left to right, and 3
 * keeps the difference found when the mode was entered. Traffic for the server collects in the
 * fixture's sink, which is cleared just before the step whose messages are counted.
 */
#include "panels/framework/EquipComp.h"
#include "panels/framework/EquipImages.h"
#include "panels/framework/Indicator.h"
#include "panels/framework/LEDArray.h"
#include "panels/framework/MyLookAndFeel.h"
#include "infra/RackPresets.h"
#include "testing/SessionFixture.h"
#include "panels/framework/SliderContinuous.h"
#include "panels/framework/SwitchCustom.h"
#include "panels/framework/tests/TestFixtures.h"

#include <gtest/gtest.h>

namespace
{
    using Msg = ClientAudio::msg_base;

    /** A two-channel test panel: left and right knobs and switches linked in pairs, a meter
        and a row of lamps fed from the unit's meter values. */
    class LinkedPanel : public EquipComp
    {
    public:
        // The knobs use parameters of the unit under test, while the switches use those of a
        // second unit. That lets a test tell a value that changed in the parameter tree from one
        // that this panel also sends.
        LinkedPanel (Session& s, std::shared_ptr<Equip> e, const juce::String& backgroundFile = "TEST_UNIT/test_unit_bg.png")
            : EquipComp (s, std::move (e), backgroundFile),
              leftKnob (s.getParameterTree(), "BM_LIM2_1:_Output_Gain", "TEST_UNIT/test_knob_90f.png", 90),
              rightKnob (s.getParameterTree(), "BM_LIM2_1:_Width", "TEST_UNIT/test_knob_90f.png", 90),
              leftSwitch (s.getParameterTree(), "UA_1176_1:_Ratio_20", "TEST_UNIT/test_button.png"),
              rightSwitch (s.getParameterTree(), "UA_1176_1:_Ratio_12", "TEST_UNIT/test_button.png"),
              needle (0, "TEST_UNIT/test_needle_17f.png", 17),
              lamps (1, { "TEST_UNIT/test_lamp.png", "TEST_UNIT/test_lamp.png", "TEST_UNIT/test_lamp.png" })
        {
            for (auto* c : std::initializer_list<juce::Component*> { &leftKnob, &rightKnob, &leftSwitch, &rightSwitch, &needle, &lamps })
                addAndMakeVisible (c);

            // The pairs hold raw pointers to member controls, so they are valid only while the
            // panel lives. Offset 0 and invert false are neutral starting values, and setLinkMode
            // (3) replaces them with what it measures.
            sliderPairs.push_back ({ &leftKnob, &rightKnob, 0.0f });
            buttonPairs.push_back ({ &leftSwitch, &rightSwitch, false });
            addLinkListeners();
            // A non-empty size calls resized() at once, so this has to come after the controls
            // have been constructed and added.
            setSize (getImageWidth(), getImageHeight());
        }

        ~LinkedPanel() override
        {
            // The listeners are removed here because the knobs and switches are members of this
            // class: they are gone by the time the base class destructor runs.
            for (auto& p : sliderPairs)
            {
                p.left->removeListener (this);
                p.right->removeListener (this);
            }

            for (auto& p : buttonPairs)
            {
                p.left->removeListener (this);
                p.right->removeListener (this);
            }
        }

        void resized() override
        {
            leftKnob.setBounds (40, 40, leftKnob.getFrameWidth(), leftKnob.getFrameHeight());
            rightKnob.setBounds (110, 40, rightKnob.getFrameWidth(), rightKnob.getFrameHeight());
            leftSwitch.setBounds (40, 110, 36, 10);
            rightSwitch.setBounds (110, 110, 36, 10);
            needle.setBounds (260, 30, needle.getFrameWidth(), needle.getFrameHeight());
            lamps.setBounds (260, 95, 45, 12);
        }

        void refreshMeters() override
        {
            // Each widget carries the index given in the constructor, 0 for the needle and 1 for
            // the lamps, so the two read different entries of the same unit's values.
            needle.setValue ((float) unit->meterValues[needle.meterIndex]);
            lamps.setMeterValue (unit->meterValues[lamps.meterIndex]);
        }

        SliderContinuous leftKnob, rightKnob;
        SwitchCustom leftSwitch, rightSwitch;
        Indicator needle;
        LEDArray lamps;
    };

    struct Panels : public ::testing::Test
    {
        // Outlives the panel, which is a local of the test body and attaches its controls to this
        // session's parameter tree.
        SessionFixture fixture;
        std::shared_ptr<Equip> unit = SessionFixture::makeUnit ("BM_LIM2_1", "BM_LIM2", 42);
    };
}

TEST_F (Panels, relativeLinkKeepsTheDistanceBothWays)
{
    LinkedPanel panel (fixture.session(), unit);
    panel.leftKnob.setValue (2.0, juce::sendNotificationSync);
    panel.rightKnob.setValue (5.0, juce::sendNotificationSync);
    pumpMessages (20);

    // Entering relative mode moves nothing. It records right minus left, here 5 - 2 = 3, and later
    // moves on either side keep that distance.
    panel.setLinkMode (3);
    pumpMessages (20);
    EXPECT_FLOAT_EQ (panel.sliderPairs[0].offset, 3.0f);
    EXPECT_DOUBLE_EQ (panel.rightKnob.getValue(), 5.0);

    // The right knob follows by adding the offset, 3 + 3 = 6. A move of the right knob subtracts
    // it instead, so 4 below gives 4 - 3 = 1 on the left.
    panel.leftKnob.setValue (3.0, juce::sendNotificationSync);
    pumpMessages (20);
    EXPECT_NEAR (panel.rightKnob.getValue(), 6.0, 1.0e-4);

    panel.rightKnob.setValue (4.0, juce::sendNotificationSync);
    pumpMessages (20);
    EXPECT_NEAR (panel.leftKnob.getValue(), 1.0, 1.0e-4);

    // The right knob's range ends at 8: a clamped partner pulls the mover back by the offset.
    panel.leftKnob.setValue (7.0, juce::sendNotificationSync);
    // The left knob's 7 asks for 7 + 3 = 10 on the right, which stops at 8, and the left is then
    // set back to 8 - 3 = 5.
    pumpMessages (40);
    EXPECT_NEAR (panel.rightKnob.getValue(), 8.0, 1.0e-4);
    EXPECT_NEAR (panel.leftKnob.getValue(), 5.0, 1.0e-4);
}

TEST_F (Panels, absoluteLinkCopiesTheLeftControlsAndTheirValuesReachTheServer)
{
    fixture.setState (2);
    LinkedPanel panel (fixture.session(), unit);
    panel.leftKnob.setValue (-2.5, juce::sendNotificationSync);
    panel.leftSwitch.setToggleState (true, juce::sendNotificationSync);
    pumpMessages (20);
    // Flushes the edits made above before the sink is cleared, so that the later count covers only
    // what the link itself changed.
    panel.sendPendingControls();
    fixture.sink->clear();

    // Absolute mode copies at the moment it is entered. No further move of the left controls is
    // needed for the right ones to take their values.
    panel.setLinkMode (2);
    pumpMessages (20);
    EXPECT_NEAR (panel.rightKnob.getValue(), -2.5, 1.0e-4);
    EXPECT_TRUE (panel.rightSwitch.getToggleState());

    panel.sendPendingControls();
    const auto sent = fixture.sink->withId (Msg::SET_CONTROL);
    ASSERT_EQ (sent.size(), 1u);  // the width control; the switch belongs to another unit
    EXPECT_NEAR (sent[0].msg->set_control().value(), -2.5f, 1.0e-4f);
    // The linked switch still reaches the parameter tree although no message was sent for it. The
    // lookup here uses the name with spaces, while the panel attaches with the form that has
    // underscores.
    EXPECT_GT (fixture.param ("UA_1176_1: Ratio 12").getValue(), 0.5f);
}

TEST_F (Panels, relativeButtonLinkInvertsWhenTheStatesDiffered)
{
    LinkedPanel panel (fixture.session(), unit);
    panel.leftSwitch.setToggleState (true, juce::sendNotificationSync);
    panel.rightSwitch.setToggleState (false, juce::sendNotificationSync);
    // The switches differ at this moment, so the pair is stored as inverted and the right one will
    // take the opposite of the left from now on.
    panel.setLinkMode (3);
    EXPECT_TRUE (panel.buttonPairs[0].invert);

    // triggerClick() only posts the click, so the states change while messages are pumped: left
    // goes from on to off, and right becomes the opposite, on.
    panel.leftSwitch.triggerClick();
    pumpMessages (30);
    EXPECT_FALSE (panel.leftSwitch.getToggleState());
    EXPECT_TRUE (panel.rightSwitch.getToggleState());
}

TEST_F (Panels, noLinkLeavesEveryControlIndependent)
{
    LinkedPanel panel (fixture.session(), unit);
    panel.leftKnob.setValue (1.0, juce::sendNotificationSync);
    panel.rightKnob.setValue (-1.0, juce::sendNotificationSync);
    // The pairs and their listeners exist in this mode too, so the test shows that the mode itself
    // holds the link back.
    panel.setLinkMode (1);
    panel.leftKnob.setValue (4.0, juce::sendNotificationSync);
    panel.leftSwitch.triggerClick();
    pumpMessages (30);
    EXPECT_DOUBLE_EQ (panel.rightKnob.getValue(), -1.0);
    EXPECT_FALSE (panel.rightSwitch.getToggleState());
}

TEST_F (Panels, missingBackgroundGivesAPanelOfNoSize)
{
    // The panel takes its size from the background image, so a missing one gives 0 by 0, and
    // drawing has to cope with that.
    LinkedPanel panel (fixture.session(), unit, "NO_SUCH/none_bg.png");
    EXPECT_EQ (panel.getImageWidth(), 0);
    EXPECT_EQ (panel.getImageHeight(), 0);
    EXPECT_NO_THROW (renderComponent (panel));
}

TEST_F (Panels, devicePresetsAreSavedBesideEachOtherAndDeletedFirstFirst)
{
    LinkedPanel panel (fixture.session(), unit);
    auto& presets = fixture.session().getRackPresets();

    panel.leftKnob.setValue (1.5, juce::sendNotificationSync);
    panel.saveUserPreset ("Warm");
    panel.leftKnob.setValue (-6.0, juce::sendNotificationSync);
    panel.saveUserPreset ("Warm");
    // An empty name stores nothing, which is why two presets are expected below and not three. The
    // two called "Warm" are both kept, with 1.5 and -6.0.
    panel.saveUserPreset ({});

    // Presets are filed under the model, "BM_LIM2", not under the unit's own name "BM_LIM2_1". The
    // element is held by pointer and read again after the deletion.
    auto* equip = RackPresets::getOrCreateEquipElement (presets.getUserEquipment(), "BM_LIM2");
    ASSERT_EQ (equip->getNumChildElements(), 2);
    EXPECT_TRUE (presets.getUserFile().existsAsFile());

    fixture.sink->clear();
    panel.loadUserPreset ("Warm");
    EXPECT_NEAR (panel.leftKnob.getValue(), 1.5, 1.0e-4);
    // A loaded preset goes out as one message holding the controls together, not as a SET_CONTROL
    // for each.
    EXPECT_EQ (fixture.sink->withId (Msg::CONTROLS).size(), 1u);

    // Loading and deleting by name both take the first match. This removes the preset with 1.5, so
    // the next load finds -6.0.
    panel.deleteUserPreset ("Warm");
    ASSERT_EQ (equip->getNumChildElements(), 1);
    panel.loadUserPreset ("Warm");
    EXPECT_NEAR (panel.leftKnob.getValue(), -6.0, 1.0e-4);

    // A factory preset that does not exist resends the current values.
    fixture.sink->clear();
    panel.loadFactoryPreset ("Nothing Like It");
    const auto sent = fixture.sink->withId (Msg::CONTROLS);
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].msg->controls().controls_size(), (int) panel.getParams().size());

    juce::XmlElement single ("Single");
    panel.saveEquipState (single);
    EXPECT_EQ (single.getStringAttribute ("name"), "BM_LIM2_1");
    EXPECT_EQ (single.getStringAttribute ("id"), "42");
    EXPECT_EQ (single.getNumChildElements(), (int) panel.getParams().size());
}

TEST_F (Panels, equipmentPanelRendersHeadlessAndFollowsItsMeters)
{
    // Declared before the panel so that it is destroyed after it, even when a failed ASSERT leaves
    // the test early.
    MyLookAndFeel lf;
    LinkedPanel panel (fixture.session(), unit);
    panel.setLookAndFeel (&lf);
    ASSERT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 480, 160));

    const auto quiet = renderComponent (panel);
    unit->meterValues.set (0, 0.75);
    unit->meterValues.set (1, 5.0);
    panel.refreshMeters();
    panel.leftKnob.setValue (9.0, juce::sendNotificationSync);
    const auto busy = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);

    // 0.75 of the way through 17 frames is 0.75 * 16 = 12. The lamp value 5 is binary 101, so lamp
    // 0 is lit and lamp 1 is dark.
    EXPECT_EQ (panel.needle.getCurrentFrame(), 12);
    EXPECT_TRUE (panel.lamps.getLed (0)->getState());
    EXPECT_FALSE (panel.lamps.getLed (1)->getState());
    EXPECT_FALSE (samePixels (quiet.getClippedImage (panel.needle.getBounds()),
                              busy.convertedToFormat (juce::Image::ARGB).getClippedImage (panel.needle.getBounds())));

    juce::PNGImageFormat png;
    const auto file = artefactFolder().getChildFile ("equipment_panel.png");
    // An output stream on an existing file appends to it, so the picture of an earlier run has to
    // go first.
    file.deleteFile();
    auto stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr);
    EXPECT_TRUE (png.writeImageToStream (busy, *stream));
    panel.setLookAndFeel (nullptr);
}
