/*
 * Renders components to PNG files and drives labels and buttons for GUI tests, on the thread that
 * runs the JUCE message queue. click posts its command and then pumps the queue for a moment, so
 * the handler has normally run when it returns; typeInto finishes within the call. pumpMessages
 * runs for a fixed time, while pumpUntil passes its wait on to the session test helpers.
 */
#include "editor/tests/EditorTestSupport.h"

#include "testing/SessionTestSupport.h"

#include <gtest/gtest.h>

namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

juce::File artefactFolder()
{
    juce::File folder (FERROLUX_TEST_ARTEFACT_DIR);
    folder.createDirectory();
    return folder;
}

juce::Image renderToArtefact (juce::Component& c, const juce::String& fileName)
{
    // A component without a size still gets a valid picture of one pixel.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);

    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff2b2d31));
        c.paintEntireComponent (g, true);
    }

    const auto file = artefactFolder().getChildFile (fileName);
    // An output stream on an existing file would append to it.
    file.deleteFile();

    if (auto stream = file.createOutputStream())
    {
        juce::PNGImageFormat png;
        EXPECT_TRUE (png.writeImageToStream (image, *stream));
    }
    else
    {
        ADD_FAILURE() << "cannot write " << file.getFullPathName();
    }

    return image;
}

void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    // The queue is drained at least once, even for 0 milliseconds.
    do
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }

        juce::Thread::sleep (1);
    } while (juce::Time::getMillisecondCounter() < end);
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    return sessiontest::pumpUntil (condition, timeoutMs);
}

void typeInto (juce::Label& label, const juce::String& text)
{
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->setText (text, true);
    label.hideEditor (false);
}

void click (juce::Button& button)
{
    button.triggerClick();
    pumpMessages (5);
}
