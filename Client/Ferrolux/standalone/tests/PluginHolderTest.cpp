/*
 * Builds the standalone plug-in holder on fake devices and a settings object owned by the test. A
 * test writes settings, makes a holder that reads them, runs device blocks by hand and checks the
 * sound or the processor. Where persistence matters, the holder is destroyed at the end of a scope
 * and the settings are read, or a second holder is made from them. The settings are passed as a
 * plain pointer, so the fixture has to outlive the holders made from it.
 */
#include "standalone/FerroluxPluginHolder.h"
#include "standalone/tests/StandaloneTestSupport.h"
#include "stream/tests/CountingAllocator.h"

#include <gtest/gtest.h>

/*  The plug-in holder on fake devices: the device it opens, the muted input, the audio path's
    allocations, and what it keeps in and reads back from the settings, bad values included.
*/

namespace
{
    FakeDeviceSetup device (const juce::String& name)
    {
        FakeDeviceSetup s;
        s.name = name;
        return s;
    }

    /** A holder on fake devices that call back only when the test runs a block. */
    struct HolderFixture
    {
        // Declared first, so it is set up before the other members and taken down after them.
        ScopedTestHome home;
        std::shared_ptr<FakeDeviceProbe> probe = std::make_shared<FakeDeviceProbe>();
        juce::PropertySet settings;

        // Has to be set before a holder exists, since the device reads it when it starts.
        HolderFixture() { probe->manual = true; }

        std::unique_ptr<juce::FerroluxPluginHolder> makeHolder (std::vector<FakeDeviceSetup> devices)
        {
            // The outer braces make one device type that holds the whole list, so its order
            // decides which device is the default: the first.
            return std::make_unique<juce::FerroluxPluginHolder> (&settings, juce::String(), programChannels(),
                                                                 fakeDeviceTypes (probe, { devices }));
        }

        static FakeDevice* deviceOf (juce::FerroluxPluginHolder& holder)
        {
            return dynamic_cast<FakeDevice*> (holder.deviceManager.getCurrentAudioDevice());
        }

        /** Runs device blocks until something is heard or the count is used up. */
        bool heardWithin (FakeDevice& d, int blocks, int blockLength)
        {
            // Clears the running maximum, so only sound from the blocks below counts. With 300
            // blocks of 512 samples, silence is declared after 153600 samples, 3.2 s at 48000 Hz;
            // a sound ends the loop early.
            probe->outputPeak = 0.0f;
            for (int i = 0; i < blocks && probe->outputPeak.load() == 0.0f; ++i)
                d.runBlock (blockLength);
            return probe->outputPeak.load() > 0.0f;
        }
    };

    float firstParameter (juce::FerroluxPluginHolder& holder)
    {
        return holder.processor->getParameters()[0]->getValue();
    }
}

TEST (PluginHolder, opensTheDefaultDeviceMutedAndKeepsItsSetupInTheSettings)
{
    HolderFixture f;
    {
        auto holder = f.makeHolder ({ device ("Studio Out"), device ("Second Out") });
        EXPECT_EQ (holder->processor->wrapperType, juce::AudioProcessor::wrapperType_Standalone);
        EXPECT_TRUE (holder->getProcessorHasPotentialFeedbackLoop());
        auto* d = HolderFixture::deviceOf (*holder);
        ASSERT_NE (d, nullptr);
        EXPECT_EQ (d->getName(), "Studio Out");
        // The inputs are opened although the input is muted, so the silence below comes from the
        // holder and not from a missing input.
        EXPECT_EQ (d->getActiveInputChannels().countNumberOfSetBits(), 2);
        EXPECT_EQ (d->getActiveOutputChannels().countNumberOfSetBits(), 2);
        EXPECT_EQ (holder->processor->getSampleRate(), d->getCurrentSampleRate()) << "the device's rate replaced 44100";

        // The device input is 0.5 everywhere; muted, nothing of it comes through.
        f.probe->inputValue = 0.5f;
        // Uses the full 300 blocks, because a muted input gives no reason to stop early.
        EXPECT_FALSE (f.heardWithin (*d, 300, 512));
    }

    EXPECT_EQ (f.settings.getValue ("audioSetup", "unset"), "") << "no device was chosen";
    // The fallback is false, so true proves that the holder stored the key.
    EXPECT_TRUE (f.settings.getBoolValue ("shouldMuteInput", false));
    EXPECT_FALSE (f.settings.containsKey ("filterState")) << "only the window and the application save it";

    // Unmuted in the settings, the input reaches the processor once the value has been delivered.
    f.settings.setValue ("shouldMuteInput", false);
    // Made from the same settings object, as at a second program start.
    auto holder = f.makeHolder ({ device ("Studio Out") });
    pumpMessages (50);
    EXPECT_TRUE (f.heardWithin (*HolderFixture::deviceOf (*holder), 300, 512));
}

TEST (PluginHolder, aMutedSplitDeviceBlockAllocatesNothing)
{
    HolderFixture f;
    auto odd = device ("Odd Size");
    // With one size on offer the device reports 480, while the blocks below hold 1000 samples.
    // Such a block is more than the processor was told to expect and splits into 480 + 480 + 40.
    odd.bufferSizes = { 480 };
    auto holder = f.makeHolder ({ odd });
    auto* d = HolderFixture::deviceOf (*holder);
    ASSERT_NE (d, nullptr);
    ASSERT_EQ (d->getCurrentBufferSizeSamples(), 480);
    f.probe->inputValue = 0.25f;

    // Warm-up: anything allocated once at first use happens here, before counting begins.
    for (int i = 0; i < 20; ++i)
        d->runBlock (1000);

    // Manual mode runs the callback on this thread, so the counted region holds the device blocks
    // and little else.
    CountingAllocator::Scope counting;
    for (int i = 0; i < 50; ++i)
        d->runBlock (1000);

    EXPECT_EQ (CountingAllocator::getCount(), 0u);
}

TEST (PluginHolder, aDeviceThatReportsNoBufferSizeStillPlays)
{
    HolderFixture f;
    auto none = device ("No Size");
    // Zero is a valid override, since -1 is what means none. Splitting a block into pieces of 0
    // samples would make no progress, which is the loop this test rules out.
    none.reportedBufferSize = 0;
    auto holder = f.makeHolder ({ none });
    auto* d = HolderFixture::deviceOf (*holder);
    ASSERT_NE (d, nullptr);

    const auto before = f.probe->blocks.load();
    d->runBlock (256);
    d->runBlock (0);
    // The probe counts a block after the callback has returned, so + 2 shows that both came back,
    // the empty one included.
    EXPECT_EQ (f.probe->blocks.load(), before + 2) << "blocks pass whole instead of looping";
}

TEST (PluginHolder, storedStateAndDeviceChoiceComeBackAtTheNextStart)
{
    HolderFixture f;
    float stored = 0.0f;
    {
        auto holder = f.makeHolder ({ device ("Studio Out"), device ("Second Out") });
        auto* parameter = holder->processor->getParameters()[0];
        // Moves to the end of the range away from the default: a default of 0.3 gives 1, one of
        // 0.8 gives 0.
        parameter->setValueNotifyingHost (parameter->getDefaultValue() > 0.5f ? 0.0f : 1.0f);
        // Read back rather than assumed, as a parameter may round the value it is given.
        stored = parameter->getValue();
        // If the value equalled the default, the comparison at the end would pass even with
        // nothing restored.
        ASSERT_NE (stored, parameter->getDefaultValue());

        auto setup = holder->deviceManager.getAudioDeviceSetup();
        setup.outputDeviceName = "Second Out";
        // The second argument marks this as the user's own choice, which makes the manager keep it
        // as state worth saving. Without it there would be no device setup to store.
        ASSERT_TRUE (holder->deviceManager.setAudioDeviceSetup (setup, true).isEmpty());
        holder->savePluginState();
    }

    const auto audioSetup = f.settings.getValue ("audioSetup");
    EXPECT_TRUE (audioSetup.startsWith ("<DEVICESETUP")) << audioSetup;
    EXPECT_FALSE (audioSetup.containsChar ('\n'));
    // JUCE writes a memory block as its byte count, a dot and the encoded bytes, so the dot is a
    // cheap sign of that form.
    EXPECT_TRUE (f.settings.getValue ("filterState").matchesWildcard ("*.*", false));

    auto holder = f.makeHolder ({ device ("Studio Out"), device ("Second Out") });
    EXPECT_EQ (HolderFixture::deviceOf (*holder)->getName(), "Second Out");
    EXPECT_EQ (firstParameter (*holder), stored);
}

TEST (PluginHolder, unusableSettingsFallBackToTheDefaults)
{
    // Each case pairs a bad device setup with a processor state, and what names the case in
    // failure messages.
    struct Case { const char* what; const char* audioSetup; const char* filterState; };
    const Case cases[] = {
        { "another root",            "<OTHERSETUP audioOutputDeviceName=\"Second Out\"/>", "" },
        { "not XML",                 "DEVICESETUP Second Out",                            "not base64 at all" },
        { "a device that is gone",   "<DEVICESETUP deviceType=\"Fake type 1\" audioOutputDeviceName=\"Unplugged\"/>", "3.AAAA" },
        { "a huge buffer size",      "<DEVICESETUP deviceType=\"Fake type 1\" audioOutputDeviceName=\"Studio Out\" audioDeviceBufferSize=\"1073741824\"/>", "999999999.AAAA" },
    };

    for (const auto& c : cases)
    {
        // A new fixture for each case, so nothing stored by the previous holder reaches the next
        // one.
        HolderFixture f;
        f.settings.setValue ("audioSetup", c.audioSetup);
        f.settings.setValue ("filterState", c.filterState);
        auto holder = f.makeHolder ({ device ("Studio Out"), device ("Second Out") });

        auto* d = HolderFixture::deviceOf (*holder);
        ASSERT_NE (d, nullptr) << c.what;
        EXPECT_EQ (d->getName(), "Studio Out") << c.what;
        // 512 is the largest size the fake lists, so the stored 1073741824 was not taken over.
        EXPECT_LE (d->getCurrentBufferSizeSamples(), 512) << c.what;
        EXPECT_EQ (firstParameter (*holder), holder->processor->getParameters()[0]->getDefaultValue()) << c.what;
    }
}

TEST (PluginHolder, aDeviceThatFailsToOpenLeavesTheProgramWithoutAudio)
{
    HolderFixture f;
    auto broken = device ("Broken Out");
    broken.failsToOpen = true;
    auto holder = f.makeHolder ({ broken });

    EXPECT_EQ (holder->deviceManager.getCurrentAudioDevice(), nullptr);
    // Saving the processor's state must work without a device, or a failed start would lose the
    // user's settings.
    holder->savePluginState();
    EXPECT_TRUE (f.settings.getValue ("filterState").isNotEmpty());
}

TEST (PluginHolder, dialogContentIsTheSelectorWithRoomAboveAndBelow)
{
    HolderFixture f;
    auto wide = device ("Desk Out");
    // Five names make three rows: two pairs whose shared word is written once, and "Aux" alone.
    wide.outputNames = { "Main L", "Main R", "Cue L", "Cue R", "Aux" };
    wide.controlPanel = true;
    auto holder = f.makeHolder ({ wide, device ("Studio Out") });

    juce::FerroluxPluginHolder::SettingsComponent content (*holder, holder->deviceManager, 2);
    // Sets the width that the recommended size keeps; the height of 550 is a starting value that
    // the next call replaces.
    content.setSize (500, 550);
    content.setToRecommendedSize();

    auto& selector = content.getDeviceSelector();
    EXPECT_EQ (content.getWidth(), 500);
    EXPECT_EQ (selector.getY(), 10);
    // 36 is the 10 above the selector plus 26 below it.
    EXPECT_EQ (content.getHeight(), selector.getHeight() + 36);
    ASSERT_NE (selector.getSettingsPanel(), nullptr);
    ASSERT_NE (selector.getSettingsPanel()->getChannelList(), nullptr);
    EXPECT_EQ (selector.getSettingsPanel()->getChannelList()->getRowNames().joinIntoString ("|"),
               "Main L + R|Cue L + R|Aux");

    juce::Image image (juce::Image::ARGB, content.getWidth(), content.getHeight(), true);
    {
        // The inner scope ends the Graphics object, and with it the drawing, before the image is
        // written out.
        juce::Graphics g (image);
        content.paintEntireComponent (g, true);
    }

    juce::File folder (FERROLUX_TEST_ARTEFACT_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile ("standalone-output-devices.png");
    // A FileOutputStream continues at the end of an existing file, so an old picture has to go
    // first or the new one would be appended to it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}
