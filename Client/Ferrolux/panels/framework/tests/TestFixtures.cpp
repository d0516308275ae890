/*
 * Shared helpers that let panel tests run without a window. A static initialiser points the
 * program at the generated images before main starts, TestProcessor offers a small parameter tree
 * to bind widgets to, and the free functions paint a component into an image, compare images, send
 * clicks and run the message queue.
 */
#include "panels/framework/tests/TestFixtures.h"

#include <cstdlib>

namespace juce
{
    // Declared by hand because pumpMessages calls this JUCE internal directly; name, namespace and
    // parameter must match the linked library.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    // Tests find the generated images through the same override the program uses.
    const bool imageFolderSet = []
    {
        ::setenv ("FERROLUX_COMMON_DATA_DIR", FERROLUX_TEST_IMAGESET_DIR, 0);
        // The value is unused: the variable exists to run the lambda. The 0 passed to setenv keeps
        // a folder already set in the environment.
        return true;
    }();
}

TestProcessor::TestProcessor()
    : tree (*this, nullptr, "TEST", createLayout())
{
}

juce::AudioProcessorValueTreeState::ParameterLayout TestProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { TestIds::knob, 1 }, "TEST_UNIT_1: Knob", juce::NormalisableRange<float> (0.0f, 10.0f), 0.0f));
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { TestIds::step, 1 }, "TEST_UNIT_1: Step", 0, 6, 0));
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { TestIds::three, 1 }, "TEST_UNIT_1: Three", 0, 2, 0));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { TestIds::button, 1 }, "TEST_UNIT_1: Button", false));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { TestIds::unit, 1 }, "TEST_UNIT_1: Unit", juce::NormalisableRange<float> (0.0f, 1.0f), 0.25f));
    return layout;
}

juce::File imageSetFolder()
{
    return juce::File (FERROLUX_TEST_IMAGESET_DIR);
}

juce::File artefactFolder()
{
    juce::File folder (FERROLUX_TEST_ARTEFACT_DIR);
    // The result is not checked here; a folder that could not be made shows up when a caller opens
    // a file in it.
    folder.createDirectory();
    return folder;
}

juce::Image renderComponent (juce::Component& c)
{
    // At least 1 by 1, because an image without area is not valid to draw on. It starts out
    // transparent, so unpainted pixels compare equal between two renders.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

void clickComponent (juce::Component& c, bool rightButton)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto centre = c.getLocalBounds().getCentre().toFloat();
    const auto mods = rightButton ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
    const auto now = juce::Time::getCurrentTime();
    // Calls the handlers directly at the component's centre, skipping hit testing, so a component
    // that ignores the mouse still receives the click.
    const juce::MouseEvent down (source, centre, juce::ModifierKeys (mods), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, now, centre, now, 1, false);
    c.mouseDown (down);
    const juce::MouseEvent up (source, centre, juce::ModifierKeys(), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                               &c, &c, now, centre, now, 1, false);
    c.mouseUp (up);
}

void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    // Runs at least once, even for 0 milliseconds. The short sleep lets other threads post
    // messages, which the next round delivers.
    do
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }

        juce::Thread::sleep (1);
    } while (juce::Time::getMillisecondCounter() < end);
}
