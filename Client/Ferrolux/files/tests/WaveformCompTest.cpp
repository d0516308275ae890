// The BOUNCE tab's waveform view: one band per channel for up to two channels, and half
// opacity while disabled.

#include "files/WaveformComp.h"
#include "files/tests/FilesTabSupport.h"

using namespace filestab;

namespace
{
    // Low peaks keep each wave close to the middle of its band, so the pixels between the middles
    // stay background and show how the height was divided.
    PeakList quiet (int n) { return PeakList ((size_t) n, PeakPair { -0.1f, 0.1f }); }

    bool isWave (juce::Colour c) { return c.getRed() > 150 && c.getGreen() < 140 && c.getBlue() < 90; }

    juce::Image render (WaveformComp& view)
    {
        juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
        juce::Graphics g (image);
        // The true makes JUCE ignore the component's opacity, so the colours can be tested at full
        // strength.
        view.paintEntireComponent (g, true);
        return image;
    }
}

TEST (WaveformView, OneChannelFillsTheHeightTwoShareItAndFurtherOnesAreNotDrawn)
{
    WaveformComp view;
    view.setBounds (0, 0, 200, 82);   // drawing area 80 high from y 1

    view.setPeaks ({ quiet (200) });
    auto one = render (view);
    // One band has its middle at 1 + 40 = 41. Two bands of 40 have theirs at 21 and 61, and 41
    // becomes the border between them.
    EXPECT_TRUE (isWave (one.getPixelAt (100, 41)));
    EXPECT_FALSE (isWave (one.getPixelAt (100, 21)));

    view.setPeaks ({ quiet (200), quiet (200) });
    auto two = render (view);
    EXPECT_TRUE (isWave (two.getPixelAt (100, 21)));
    EXPECT_TRUE (isWave (two.getPixelAt (100, 61)));
    EXPECT_FALSE (isWave (two.getPixelAt (100, 41)));

    // The third channel is at full scale, so drawing it anywhere would change the column compared
    // below.
    view.setPeaks ({ quiet (200), quiet (200), PeakList (200, PeakPair { -1.0f, 1.0f }) });
    auto three = render (view);

    for (int y = 0; y < 82; ++y)
        ASSERT_EQ (three.getPixelAt (100, y), two.getPixelAt (100, y)) << y;

    view.clearPeaks();
    EXPECT_FALSE (view.hasPeaks());
    auto none = render (view);
    EXPECT_FALSE (isWave (none.getPixelAt (100, 41)));
}

TEST (WaveformView, DrawnAtHalfOpacityWhileItOrAParentIsDisabled)
{
    juce::Component parent;
    WaveformComp view;
    parent.addAndMakeVisible (view);
    EXPECT_FLOAT_EQ (view.getAlpha(), 1.0f);

    // Only the parent is disabled here; the view must follow it down and return to full opacity
    // with it.
    parent.setEnabled (false);
    EXPECT_NEAR (view.getAlpha(), 0.5f, 0.01f);
    parent.setEnabled (true);
    EXPECT_FLOAT_EQ (view.getAlpha(), 1.0f);
    view.setEnabled (false);
    EXPECT_NEAR (view.getAlpha(), 0.5f, 0.01f);
}
