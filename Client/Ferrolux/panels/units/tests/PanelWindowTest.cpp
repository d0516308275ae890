#include "panels/framework/SliderContinuous.h"
#include "panels/framework/tests/TestFixtures.h"
#include "panels/units/BM_PEQ.h"
#include "panels/units/tests/PanelTestSupport.h"

#include <gtest/gtest.h>

/*  A value label's life under a real pointer: the panel in a window of the test display,
    driven by xdotool, since synthetic mouse events cannot say where the pointer really is
    when a drag leaves a knob.
*/

namespace
{
    juce::File findXdotool()
    {
        for (const auto& dir : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin"), ":", ""))
            if (auto f = juce::File (dir).getChildFile ("xdotool"); f.existsAsFile())
                return f;

        return {};
    }

    /** Runs one xdotool command to its end, then lets the window take the events (with room
        for a busy machine: the pointer's events reach the window after the command ends). */
    bool xdotool (const juce::File& tool, const juce::StringArray& args)
    {
        juce::ChildProcess process;
        juce::StringArray command (tool.getFullPathName());
        command.addArray (args);

        if (! process.start (command) || ! process.waitForProcessToFinish (5000))
            return false;

        pumpMessages (400);
        return process.getExitCode() == 0;
    }

    juce::StringArray moveTo (juce::Point<int> p)
    {
        return { "mousemove", "--sync", juce::String (p.x), juce::String (p.y) };
    }
}

TEST (PanelWindow, aDragLeavingAGainKnobKeepsItsLabelUntilRelease)
{
    const auto tool = findXdotool();

    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty() || ! tool.existsAsFile())
        GTEST_SKIP() << "needs a display and xdotool";

    // Without a window manager a JUCE window ends the process with an X error; xdotool asks
    // the manager for the current desktop, which only a running one answers.
    if (! xdotool (tool, { "get_desktop" }))
        GTEST_SKIP() << "needs a window manager (the test command starts openbox)";

    SessionFixture fixture;
    const auto name = juce::String ("BM_PEQ_1");
    BM_PEQ panel (fixture.session(), SessionFixture::makeUnit (name, "BM_PEQ", 31), fixture.session().getEquipParams (name));
    panel.setSize (panel.getImageWidth(), panel.getImageHeight());
    panel.setTopLeftPosition (40, 40);
    panel.addToDesktop (0);
    panel.setVisible (true);
    panel.toFront (true);
    pumpMessages (300);

    auto& lowBoost = dynamic_cast<SliderContinuous&> (*panel.widgets.getSlider (0));
    const auto knobCentre = lowBoost.getScreenBounds().getCentre();
    const auto outside = panel.getScreenPosition() + juce::Point<int> (150, 150);  // panel, no widget
    ASSERT_FALSE (lowBoost.getScreenBounds().contains (outside));

    ASSERT_TRUE (xdotool (tool, moveTo (knobCentre)));
    EXPECT_TRUE (lowBoost.valueLabel.isVisible());  // hovering shows the label
    EXPECT_EQ (lowBoost.valueLabel.getText(), lowBoost.getValueLabelText());

    ASSERT_TRUE (xdotool (tool, { "mousedown", "1" }));
    ASSERT_TRUE (xdotool (tool, moveTo (knobCentre + juce::Point<int> (0, 20))));
    ASSERT_TRUE (xdotool (tool, moveTo (outside)));
    EXPECT_TRUE (lowBoost.valueLabel.isVisible()) << "the drag left the knob; the label stays while the button is down";
    EXPECT_EQ (lowBoost.valueLabel.getText(), lowBoost.getValueLabelText());

    ASSERT_TRUE (xdotool (tool, { "mouseup", "1" }));
    EXPECT_FALSE (lowBoost.valueLabel.isVisible()) << "released outside the knob";

    panel.removeFromDesktop();
}
