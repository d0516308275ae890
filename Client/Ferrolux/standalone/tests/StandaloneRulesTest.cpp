#include "standalone/FerroluxWindow.h"

#include <gtest/gtest.h>

/*  The standalone shell's rules that need no display and no device: where the window opens,
    where the title-bar button sits, how device blocks are cut, the stored processor state,
    the channel list's pair names and limits, and the buffer-size texts.
*/

using juce::FerroluxWindow;
using juce::Rectangle;
using ChannelList = AudioDeviceSettingsPanel::ChannelSelectorListBox;

// Both coordinates must be present for a stored position to count; if either is -100, the window
// is centred in the main display's user area: x = (1600 - 1000) / 2 = 300, y = 30 + (1170 - 700) /
// 2 = 265. Another negative value is a real position and is clamped, so -50 becomes 0.
TEST (StandaloneRules, initialBoundsClampAStoredPositionAndCentreOtherwise)
{
    const Rectangle<int> userArea (0, 30, 1600, 1170);     // a panel along the top
    const Rectangle<int> otherArea (1600, 0, 1024, 768);   // a second display to the right

    // rectArea is the area of the display the stored position lies on. The furthest left edge
    // allowed is the area's right edge less the window's width: 1600 - 1000 = 600 on the first
    // display, 1600 + 1024 - 1000 = 1624 on the second.
    struct Case { const char* what; int x, y; Rectangle<int> rectArea; Rectangle<int> expected; };
    const Case cases[] = {
        { "inside the user area",          200, 100, userArea,  { 200, 100, 1000, 700 } },
        { "beyond the right and bottom",  1200, 900, userArea,  { 600, 500, 1000, 700 } },
        { "above and left of the area",    -50,  10, userArea,  { 0, 30, 1000, 700 } },
        { "on a display that is smaller", 2000, 500, otherArea, { 1624, 68, 1000, 700 } },
        { "x missing",                    -100, 300, userArea,  { 300, 265, 1000, 700 } },
        { "y missing",                     300, -100, userArea, { 300, 265, 1000, 700 } },
    };

    // The user area is passed twice over in most cases, but the two arguments have different jobs:
    // the first limits a stored position, the second is used for centring. The case on the second
    // display tells them apart, since clamping to userArea would give x = 600 there.
    for (const auto& c : cases)
        EXPECT_EQ (FerroluxWindow::placeInitialBounds (c.x, c.y, 1000, 700, c.rectArea, userArea), c.expected) << c.what;

    // Centring divides with truncation: odd sizes and areas do not round up.
    EXPECT_EQ (FerroluxWindow::placeInitialBounds (-100, -100, 1001, 701, {}, { 0, 0, 1599, 1199 }),
               Rectangle<int> (299, 249, 1001, 701));
    EXPECT_EQ (FerroluxWindow::placeInitialBounds (-100, -100, 1000, 700, {}, {}), Rectangle<int> (0, 0, 1000, 700))
        << "no main display: the origin rather than half the window off-screen";
    // A window larger than the user area starts at its left and top edges.
    EXPECT_EQ (FerroluxWindow::placeInitialBounds (500, 500, 1800, 1300, userArea, userArea),
               Rectangle<int> (0, 30, 1800, 1300));
}

// The left edge lies 200 pixels from the right edge of the window: 1340 - 200 = 1140 and 700 - 200
// = 500. With a width of 110 that leaves 90 pixels free to its right. The window tests rely on the
// same 200.
TEST (StandaloneRules, outputDeviceButtonKeepsItsPlaceFromTheRightEdge)
{
    EXPECT_EQ (FerroluxWindow::outputDeviceButtonBounds (1340, 26), Rectangle<int> (1140, 3, 110, 22));
    EXPECT_EQ (FerroluxWindow::outputDeviceButtonBounds (700, 26), Rectangle<int> (500, 3, 110, 22));
}

namespace
{
    // One call as the inner callback saw it. Positions are kept as numbers, so they stay valid
    // after the sample buffers are gone.
    struct Piece
    {
        int numSamples, numInputs, numOutputs;
        // Distance in samples from the start of channel 0, or -1 if the call brought no channels
        // in that direction.
        std::ptrdiff_t inputOffset, outputOffset;
        // Kept for its address alone, to show that the same object was passed through; the test
        // owns the context.
        const juce::AudioIODeviceCallbackContext* context;
    };

    /** Records the pieces the enforcer hands on, and where their channel pointers point. */
    struct RecordingCallback : juce::AudioIODeviceCallback
    {
        // Both bases must be set before the first block arrives, because the offsets are pointer
        // differences and mean something only within one buffer.
        const float* inputBase = nullptr;
        float* outputBase = nullptr;
        std::vector<Piece> pieces;

        void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                               int numOutputs, int numSamples,
                                               const juce::AudioIODeviceCallbackContext& context) override
        {
            // Channel 0 stands for its whole direction: the other channels' pointers are not
            // recorded, so a wrong offset on channel 1 would go unnoticed here.
            pieces.push_back ({ numSamples, numInputs, numOutputs, numInputs > 0 ? inputs[0] - inputBase : -1,
                                numOutputs > 0 ? outputs[0] - outputBase : -1, &context });
        }
        void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
        void audioDeviceStopped() override {}
    };

    /** Just enough of a device for the enforcer's start: a buffer size and two channels each way. */
    struct SizedDevice : juce::AudioIODevice
    {
        // The size is taken as given, so 0 and -1 can stand for a device that reports none.
        explicit SizedDevice (int size) : juce::AudioIODevice ("sized", "test"), bufferSize (size) {}
        juce::StringArray getOutputChannelNames() override { return {}; }
        juce::StringArray getInputChannelNames() override { return {}; }
        juce::Array<double> getAvailableSampleRates() override { return {}; }
        juce::Array<int> getAvailableBufferSizes() override { return {}; }
        int getDefaultBufferSize() override { return bufferSize; }
        juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
        void close() override {}
        bool isOpen() override { return true; }
        void start (juce::AudioIODeviceCallback*) override {}
        void stop() override {}
        bool isPlaying() override { return true; }
        juce::String getLastError() override { return {}; }
        // Same value as the default size, so the result does not depend on which of the two is
        // asked for.
        int getCurrentBufferSizeSamples() override { return bufferSize; }
        double getCurrentSampleRate() override { return 48000.0; }
        int getCurrentBitDepth() override { return 32; }
        // Binary 11: bits 0 and 1 are set, which means two active channels, matching the two that
        // split() passes.
        juce::BigInteger getActiveOutputChannels() const override { return 3; }
        juce::BigInteger getActiveInputChannels() const override { return 3; }
        int getOutputLatencyInSamples() override { return 0; }
        int getInputLatencyInSamples() override { return 0; }
        int bufferSize;
    };

    // Runs one block through a fresh enforcer. The start has to come before the block, since that
    // is where the size limit is learnt from the device. The context comes by reference so that
    // the recorded addresses can be compared with the caller's object.
    std::vector<Piece> split (int bufferSizeAtStart, int blockLength, const juce::AudioIODeviceCallbackContext& context)
    {
        RecordingCallback inner;
        juce::FerroluxPluginHolder::CallbackMaxSizeEnforcer enforcer (inner);
        SizedDevice device (bufferSizeAtStart);
        enforcer.audioDeviceAboutToStart (&device);

        // 2048 samples is the upper limit for blockLength; a longer block would push the channel
        // pointers past the end of these buffers.
        juce::AudioBuffer<float> in (2, 2048), out (2, 2048);
        inner.inputBase = in.getReadPointer (0);
        inner.outputBase = out.getWritePointer (0);
        enforcer.audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(), 2,
                                                   blockLength, context);
        return inner.pieces;
    }
}

TEST (StandaloneRules, deviceBlocksAreCutIntoPiecesOfAtMostTheBufferSizeAtStart)
{
    const juce::AudioIODeviceCallbackContext context {};

    // 1000 samples at a limit of 480 give 480 + 480 + 40. Each piece begins where the one before
    // it ended, so the offsets are the running sums 0, 480 and 960.
    const auto pieces = split (480, 1000, context);
    // Must stop the test on failure, because the loop below indexes three pieces.
    ASSERT_EQ (pieces.size(), 3u);
    const int lengths[] = { 480, 480, 40 };
    const std::ptrdiff_t offsets[] = { 0, 480, 960 };

    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (pieces[i].numSamples, lengths[i]) << i;
        EXPECT_EQ (pieces[i].inputOffset, offsets[i]) << i;
        EXPECT_EQ (pieces[i].outputOffset, offsets[i]) << i;
        EXPECT_EQ (pieces[i].numInputs, 2);
        EXPECT_EQ (pieces[i].numOutputs, 2);
        EXPECT_EQ (pieces[i].context, &context) << "every piece carries the device's context";
    }

    ASSERT_EQ (split (480, 480, context).size(), 1u) << "a block of the buffer size goes through whole";
    EXPECT_TRUE (split (480, 0, context).empty()) << "a block of no samples makes no call";

    // A device that reported no buffer size at start must not stall the audio thread.
    for (const auto size : { 0, -1 })
    {
        // With no usable limit the block is passed on in one piece. Stepping through it by 0 or -1
        // samples would never reach its end.
        const auto whole = split (size, 1000, context);
        ASSERT_EQ (whole.size(), 1u) << size;
        EXPECT_EQ (whole[0].numSamples, 1000);
    }
}

// The text form is a decimal byte count, a dot and then the encoded bytes. Decoding reports
// failure through its return value, so a damaged settings entry can be told from a real state.
TEST (StandaloneRules, storedProcessorStateRoundTripsAndBadTextIsRefused)
{
    juce::MemoryBlock state;
    // On a little-endian machine this appends the low byte of i: 0 to 255, then 0 to 43 again.
    // Every byte value therefore takes part in the round trip.
    for (int i = 0; i < 300; ++i)
        state.append (&i, 1);

    juce::MemoryBlock decoded;
    ASSERT_TRUE (juce::FerroluxPluginHolder::decodeFilterState (state.toBase64Encoding(), decoded));
    EXPECT_EQ (decoded, state);

    const auto base64Only = state.toBase64Encoding().fromFirstOccurrenceOf (".", false, false);
    // Among these are a count of zero, text with no dot, a count with nothing behind it, a missing
    // count, a negative count and a count with a stray letter.
    const char* const rejects[] = { "", "0.", "abc", "12.", ".AAAA", "-4.AAAA", "4x.AAAA" };

    for (auto* text : rejects)
    {
        juce::MemoryBlock out;
        EXPECT_FALSE (juce::FerroluxPluginHolder::decodeFilterState (text, out)) << text;
    }

    juce::MemoryBlock out;
    EXPECT_FALSE (juce::FerroluxPluginHolder::decodeFilterState (base64Only, out)) << "text without the byte count and dot";
    // A count far beyond what the text holds is refused before anything is allocated.
    EXPECT_FALSE (juce::FerroluxPluginHolder::decodeFilterState ("2000000000.AAAA", out));
    // Twenty digits do not fit in 64 bits, so a plain conversion could wrap to a harmless-looking
    // count.
    EXPECT_FALSE (juce::FerroluxPluginHolder::decodeFilterState ("99999999999999999999.AAAA", out));
}

// The shared start is cut back to its last blank, so a number is never split: "input 11" and
// "input 12" share "input 1", yet the result is "input 11 + 12" and not "input 11 + 2". Case is
// ignored and the first name's spelling is kept. Names are compared before trimming, which is why
// the leading blank in " Out 7 " leaves nothing shared.
TEST (StandaloneRules, channelPairsAreNamedByWhatTheirNamesShareUpToABlank)
{
    struct Case { const char* first; const char* second; const char* expected; };
    const Case cases[] = {
        { "Out 1", "Out 2", "Out 1 + 2" },
        { "input 11", "input 12", "input 11 + 12" },
        { "Left", "Right", "Left + Right" },
        { "OUT 3", "out 4", "OUT 3 + 4" },
        { "Speaker", "Speaker", "Speaker + Speaker" },
        { " Out 7 ", "Out 8", "Out 7 + Out 8" },   // nothing shared: both names whole, trimmed
    };

    for (const auto& c : cases)
        EXPECT_EQ (ChannelList::getPairName (c.first, c.second), juce::String (c.expected)) << c.first << " / " << c.second;
}

// Turning a bit on at the maximum pushes another one out: with 1 and 3 active, 2 lies above the
// lowest and replaces 1, while 0 lies below both and replaces 3. Turning a bit off is ignored when
// that would leave fewer than the minimum.
TEST (StandaloneRules, toggledBitsStayWithinTheLimits)
{
    const auto bitsOf = [] (std::initializer_list<int> on)
    {
        juce::BigInteger b;
        for (auto i : on)
            b.setBit (i);
        return b;
    };

    struct Case { const char* what; juce::BigInteger before; int index, minimum, maximum; juce::BigInteger after; };
    const Case cases[] = {
        { "one pair: the active pair moves",          bitsOf ({ 0 }),    2, 1, 1, bitsOf ({ 2 }) },
        { "one pair: the only active one stays",      bitsOf ({ 2 }),    2, 1, 1, bitsOf ({ 2 }) },
        { "two pairs with 1, 3: on 2 drops 1",        bitsOf ({ 1, 3 }), 2, 1, 2, bitsOf ({ 2, 3 }) },
        { "two pairs with 1, 3: on 0 drops 3",        bitsOf ({ 1, 3 }), 0, 1, 2, bitsOf ({ 0, 1 }) },
        { "below the maximum nothing else changes",   bitsOf ({ 1 }),    3, 0, 2, bitsOf ({ 1, 3 }) },
        { "above the minimum an active bit goes off", bitsOf ({ 1, 3 }), 3, 1, 2, bitsOf ({ 1 }) },
    };

    for (const auto& c : cases)
    {
        // A copy, since toggleBit changes its argument in place and the cases are const.
        auto bits = c.before;
        ChannelList::toggleBit (bits, c.index, c.minimum, c.maximum);
        EXPECT_EQ (bits, c.after) << c.what;
    }
}

// The duration is samples / rate * 1000. 64 / 96000 gives 0.667 ms and must read 0.7, so the value
// is rounded and not cut off; 10.0 shows that a zero decimal stays.
TEST (StandaloneRules, bufferSizeTextsGiveTheDurationWithOneDecimal)
{
    EXPECT_EQ (AudioDeviceSettingsPanel::bufferSizeText (512, 44100.0), "512 samples (11.6 ms)");
    EXPECT_EQ (AudioDeviceSettingsPanel::bufferSizeText (480, 48000.0), "480 samples (10.0 ms)");
    EXPECT_EQ (AudioDeviceSettingsPanel::bufferSizeText (64, 96000.0), "64 samples (0.7 ms)");
}
