/*
 * Tests the plug-in's editor together with a real processor: fixed layout and texts, embedded
 * images, painting, controls and connection status. Each test builds an EditorFixture, which owns
 * a processor and the editor created from it, then drives one side and reads the other. Changes
 * made in the processor reach the labels and the toggle when a test calls timerCallback() by hand.
 * Clicks and link changes arrive through the message queue, so those tests pump it before they
 * check.
 */
#include "QuellisAudioProcessorEditor.h"
#include "QuellisBinaryData.h"
#include "tests/QuellisTestSupport.h"

#include <gtest/gtest.h>

using namespace QuellisTest;

namespace
{
// Data that no image format can decode gives a null image of size 0 x 0, so the size checks fail
// instead of crashing.
juce::Image imageFrom (const char* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

struct EditorFixture
{
    /** Nothing listens on the port given, unless a test passes its own listener's. */
    explicit EditorFixture (int port = 0)
        : processor (port != 0 ? port : reserved.get())
    {
        // createEditor() hands over ownership, so the unique_ptr has to delete the editor. The
        // cast gives the tests the concrete class, with its controls and timerCallback().
        editor.reset (static_cast<QuellisAudioProcessorEditor*> (processor.createEditor()));
    }

    // The order of these members matters: the constructor may read reserved.get() while it
    // initialises the processor, and destruction in reverse order deletes the editor before the
    // processor it belongs to.
    ReservedPort reserved;
    QuellisAudioProcessor processor;
    std::unique_ptr<QuellisAudioProcessorEditor> editor;
};

/** What the label does when the user commits an edit with Return or by leaving the field. */
void commitNameEdit (juce::Label& label, const juce::String& text)
{
    // The synchronous notification runs the label's handlers before setText() returns, so callers
    // can check the processor without pumping messages. Text equal to the label's current text
    // notifies nobody.
    label.setText (text, juce::sendNotificationSync);
}
} // namespace

TEST (QuellisEditor, hasItsFixedSizeLayoutTextsAndEmbeddedImages)
{
    EditorFixture f;
    auto& e = *f.editor;

    EXPECT_EQ (e.getWidth(), 400);
    EXPECT_EQ (e.getHeight(), 240);
    EXPECT_FALSE (e.isResizable());

    struct Row
    {
        juce::Component* control;
        juce::Rectangle<int> bounds;
    };

    const Row rows[] = {
        { &e.versionLabel, { 302, 30, 60, 18 } },
        { &e.nameTitleLabel, { 30, 105, 60, 30 } },
        { &e.nameLabel, { 100, 105, 250, 30 } },
        { &e.useTrackNameButton, { 145, 150, 160, 30 } },
        { &e.monoToggle, { 120, 70, 240, 25 } },
        { &e.statusLabel, { 145, 195, 160, 20 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.control->getName());
        EXPECT_EQ (row.control->getBounds(), row.bounds);
        EXPECT_TRUE (row.control->isVisible());
        // Bounds are relative to the parent, so the rectangles in the table are editor coordinates
        // only because each control is a direct child.
        EXPECT_EQ (row.control->getParentComponent(), &e);
    }

    EXPECT_EQ (e.versionLabel.getText(), "v1.0.2");
    EXPECT_EQ (e.nameTitleLabel.getText(), "Name:");
    EXPECT_EQ (e.nameLabel.getText(), "Source");
    EXPECT_EQ (e.useTrackNameButton.getButtonText(), "Use Track Name");
    EXPECT_EQ (e.monoToggle.getButtonText(), "Show as mono source in Ferrolux");

    struct ImageRow
    {
        const char* name;
        const char* data;
        int size;
        int width;
        int height;
        bool png;
    };

    const ImageRow images[] = {
        { "bg.jpg", QuellisBinaryData::bg_jpg, QuellisBinaryData::bg_jpgSize, 670, 500, false },
        { "logo.png", QuellisBinaryData::logo_png, QuellisBinaryData::logo_pngSize, 200, 26, true },
        { "button_in.png", QuellisBinaryData::button_in_png, QuellisBinaryData::button_in_pngSize, 122, 30, true },
        { "button_out.png", QuellisBinaryData::button_out_png, QuellisBinaryData::button_out_pngSize, 122, 30, true },
    };

    for (const auto& row : images)
    {
        SCOPED_TRACE (row.name);
        juce::MemoryInputStream in (row.data, (size_t) row.size, false);
        EXPECT_EQ (juce::PNGImageFormat().canUnderstand (in), row.png);
        // The PNG check has consumed the header bytes, so the stream must be rewound or the JPEG
        // check would start in the wrong place.
        in.setPosition (0);
        EXPECT_EQ (juce::JPEGImageFormat().canUnderstand (in), !row.png);

        const auto image = imageFrom (row.data, row.size);
        EXPECT_EQ (image.getWidth(), row.width);
        EXPECT_EQ (image.getHeight(), row.height);
    }

    EXPECT_TRUE (imageFrom (QuellisBinaryData::button_in_png, QuellisBinaryData::button_in_pngSize).hasAlphaChannel());
}

TEST (QuellisEditor, paintsTheBackgroundCroppedAndTheLogoCentredAtItsOwnSize)
{
    EditorFixture f;
    // At scale 1.0 one snapshot pixel is one editor pixel, which allows exact colour comparisons.
    const auto snapshot = f.editor->createComponentSnapshot (f.editor->getLocalBounds(), true, 1.0f);
    const auto background = imageFrom (QuellisBinaryData::bg_jpg, QuellisBinaryData::bg_jpgSize);
    const auto logo = imageFrom (QuellisBinaryData::logo_png, QuellisBinaryData::logo_pngSize);

    // Corners and edges that no control covers show the background pixel for pixel.
    for (const auto& p : { juce::Point<int> (0, 0), juce::Point<int> (399, 239), juce::Point<int> (10, 200), juce::Point<int> (390, 120), juce::Point<int> (0, 239) })
    {
        SCOPED_TRACE (p.toString());
        // The same coordinates are used on both sides because the 670 x 500 image is drawn
        // unscaled from its top left. Were it shrunk to fit, (399, 239) would show the image's far
        // corner instead.
        EXPECT_EQ (snapshot.getPixelAt (p.x, p.y).getARGB(), background.getPixelAt (p.x, p.y).getARGB());
    }

    // An opaque pixel of the logo lands at (100, 22) + its own position.
    int found = 0;

    for (int y = 0; y < logo.getHeight() && found < 5; ++y)
        for (int x = 0; x < logo.getWidth() && found < 5; ++x)
            if (logo.getPixelAt (x, y).getAlpha() == 255)
            {
                // Partly transparent pixels would be blended with the background, so only opaque
                // ones can be compared exactly. The 100 centres the logo: (400 - 200) / 2.
                EXPECT_EQ (snapshot.getPixelAt (100 + x, 22 + y).getARGB(), logo.getPixelAt (x, y).getARGB());
                ++found;
            }

    // Without this check the test would pass even if the logo had no opaque pixel to compare.
    EXPECT_EQ (found, 5);
}

TEST (QuellisEditor, followsTheProcessorWithinOneTick)
{
    EditorFixture f;
    auto& e = *f.editor;
    auto& p = f.processor;

    juce::AudioProcessor::TrackProperties track;
    track.name = "Strings";
    p.updateTrackProperties (track);
    // The old text must still show here: the rename reaches the label only with the tick on the
    // next line.
    EXPECT_EQ (e.nameLabel.getText(), "Source");
    e.timerCallback();
    EXPECT_EQ (e.nameLabel.getText(), "Strings");

    p.setMono (true);
    e.timerCallback();
    EXPECT_TRUE (e.monoToggle.getToggleState());

    // A state saved on another track switches the toggle off.
    const juce::String otherTrack ("<QuellisState name=\"X\" userSetName=\"1\" isMono=\"1\" trackName=\"Brass\"/>");
    // The saved track "Brass" differs from the current "Strings", so the saved name "X" and mono
    // flag are not taken over, and the mono setting made above is cleared too.
    p.setStateInformation (otherTrack.toRawUTF8(), (int) otherTrack.getNumBytesAsUTF8());
    e.timerCallback();
    EXPECT_FALSE (e.monoToggle.getToggleState());
    EXPECT_EQ (e.nameLabel.getText(), "Strings");
}

TEST (QuellisEditor, controlsDriveTheNamingOperations)
{
    EditorFixture f;
    auto& e = *f.editor;
    auto& p = f.processor;

    juce::AudioProcessor::TrackProperties track;
    track.name = "Piano";
    p.updateTrackProperties (track);
    e.timerCallback();

    EXPECT_TRUE (e.nameLabel.isEditableOnSingleClick());
    EXPECT_FALSE (e.nameLabel.isEditableOnDoubleClick());
    // Leaving the field must commit the typed text, not throw it away.
    EXPECT_FALSE (e.nameLabel.doesLossOfFocusDiscardChanges());

    commitNameEdit (e.nameLabel, "  Keys  ");
    EXPECT_EQ (p.getSourceName(), "Keys");
    EXPECT_TRUE (p.isUserSetName());

    // Blank hands the name back to the track; the label shows it at the next tick.
    commitNameEdit (e.nameLabel, "   ");
    EXPECT_EQ (p.getSourceName(), "Piano");
    EXPECT_FALSE (p.isUserSetName());
    e.timerCallback();
    EXPECT_EQ (e.nameLabel.getText(), "Piano");

    // A typed name is set first so that the click has something to undo; otherwise the name would
    // already be "Piano" and the check would prove nothing.
    p.setUserName ("Again");
    e.useTrackNameButton.triggerClick();
    // triggerClick() only posts the click, so the button's handler runs once the queue is pumped.
    pumpPending();
    EXPECT_EQ (p.getSourceName(), "Piano");

    e.monoToggle.triggerClick();
    pumpPending();
    EXPECT_TRUE (p.isMono());
    e.monoToggle.triggerClick();
    pumpPending();
    EXPECT_FALSE (p.isMono());
}

TEST (QuellisEditor, statusFollowsTheLinkDownAndUpAgain)
{
    LogCapture log;
    TestSourceListener listener;
    ASSERT_NE (listener.start(), 0);
    // The listener is started first because the processor needs its port, and being declared
    // earlier it also outlives the processor.
    EditorFixture f (listener.getPort());
    auto& e = *f.editor;

    auto expectStatus = [&] (const char* text, juce::uint32 colour)
    {
        // The status label is refreshed by the tick, so a changed connected flag alone would not
        // show yet.
        e.timerCallback();
        EXPECT_EQ (e.statusLabel.getText(), text);
        EXPECT_EQ (e.statusLabel.findColour (juce::Label::textColourId).getARGB(), colour);
    };

    ASSERT_TRUE (pumpUntil ([&]
                            { return f.processor.connected.load(); }));
    expectStatus ("Connected", 0xff008000);

    const auto port = listener.getPort();
    listener.stop();
    ASSERT_TRUE (pumpUntil ([&]
                            { return !f.processor.connected.load(); }))
        << "accepted " << listener.getNumAccepted() << ", socket open " << f.processor.isConnected()
        << ", log: " << log.getLines().joinIntoString ("|");
    expectStatus ("Not connected", 0xff808080);

    // The restart must get the same port, since the processor was given its port only at
    // construction and redials that one.
    ASSERT_EQ (listener.start (port), port);
    ASSERT_TRUE (pumpUntil ([&]
                            { return f.processor.connected.load(); }));
    expectStatus ("Connected", 0xff008000);
}
