// The bottom bar's rules as plain functions: credit colours and texts, the restart countdown,
// the faster-than-real-time log line, the interface sizes and the space bar; and the editor's
// built-in pictures.

#include "editor/EditorStatus.h"
#include "panels/framework/BuiltInImages.h"

#include <gtest/gtest.h>

TEST (EditorStatus, CreditColourChangesAboveTwentyAndAtFive)
{
    const struct { float credits; juce::uint32 argb; } cases[] = {
        { 20.01f, 0xffffffff }, { 20.0f, 0xfffdc714 }, { 5.01f, 0xfffdc714 }, { 5.0f, 0xffff7c7c }, { -1.0f, 0xffff7c7c },
    };

    for (const auto& c : cases)
        EXPECT_EQ (EditorStatus::creditsColour (c.credits).getARGB(), c.argb) << c.credits;
}

TEST (EditorStatus, CreditAndCostTextsShowTwoDecimalsOnlyWhileConnected)
{
    // The value is rounded to two decimals, so 3.14159 becomes 3.14. Without a connection the
    // value passed in is ignored and the unit is dropped as well.
    EXPECT_EQ (EditorStatus::creditsText (3.14159f, true), "Credits:  3.14 cr");
    EXPECT_EQ (EditorStatus::creditsText (20.0f, true), "Credits:  20.00 cr");
    EXPECT_EQ (EditorStatus::costText (1.5f, true), "Cost:  1.50 cr/hr");
    EXPECT_EQ (EditorStatus::creditsText (3.14159f, false), "Credits:  0.00");
    EXPECT_EQ (EditorStatus::costText (1.5f, false), "Cost:  0.00");
}

TEST (EditorStatus, CountdownShowsTheLastHourOnlyWhileConnected)
{
    // The current time is an argument, so this fixed value keeps the results independent of the
    // clock.
    const int64_t now = 1'800'000'000;
    // A null text stands for no countdown. 90 seconds split into 1 minute and 30 seconds, giving
    // 01:30; 3599 is the last value shown, 3600 is already too far ahead, and a moment 30 seconds
    // in the past is held at 00:00.
    const struct { int64_t ahead; bool connected; const char* text; } cases[] = {
        { 90, true, "Server briefly offline: 01:30" },
        { 3599, true, "Server briefly offline: 59:59" },
        { 3600, true, nullptr },
        { 86400 * 400LL, true, nullptr },
        { -30, true, "Server briefly offline: 00:00" },
        { 90, false, nullptr },
    };

    for (const auto& c : cases)
    {
        const auto text = EditorStatus::countdownText (now + c.ahead, now, c.connected);

        if (c.text == nullptr)
            EXPECT_FALSE (text.has_value()) << c.ahead;
        else
            EXPECT_EQ (text.value_or ("none"), c.text) << c.ahead;
    }
}

TEST (EditorStatus, FtrtLogLineNamesItsCause)
{
    EXPECT_EQ (EditorStatus::ftrtLogLine (true),
               " FTRT detected (host offline flag): the DAW is processing audio faster than real time, outputting silence");
    // Here the beginning alone is compared; what follows the colon is left open.
    EXPECT_TRUE (EditorStatus::ftrtLogLine (false).startsWith (" FTRT detected (rate check): "));
}

TEST (EditorStatus, UiSizeScalesOnlyForTheThreeSizes)
{
    EXPECT_EQ (EditorStatus::scaleForUiSize (1), 0.8f);
    EXPECT_EQ (EditorStatus::scaleForUiSize (2), 1.0f);
    EXPECT_EQ (EditorStatus::scaleForUiSize (3), 1.2f);

    // A number outside 1 to 3 gives no scale, so a caller has to check before using the result.
    for (auto other : { 0, 4, -1 })
        EXPECT_FALSE (EditorStatus::scaleForUiSize (other).has_value()) << other;
}

TEST (EditorStatus, SpaceBarTogglesOnlyWhenBareInAConnectedUnlockedStandalone)
{
    using KP = juce::KeyPress;
    const KP space (KP::spaceKey);
    // The last flag is the expected answer. Each row after the first changes one thing in the
    // accepted case: place, connection, lock, modifier or key.
    const struct { KP key; bool standalone, connected, locked, toggles; } cases[] = {
        { space, true, true, false, true },
        { space, false, true, false, false },   // plug-in: the host gets the key
        { space, true, false, false, false },
        { space, true, true, true, false },
        { KP (KP::spaceKey, juce::ModifierKeys::shiftModifier, 0), true, true, false, false },
        { KP (KP::spaceKey, juce::ModifierKeys::ctrlModifier, 0), true, true, false, false },
        { KP (KP::spaceKey, juce::ModifierKeys::altModifier, 0), true, true, false, false },
        { KP ('p'), true, true, false, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (EditorStatus::spaceTogglesPlayback (c.key, c.standalone, c.connected, c.locked), c.toggles)
            << c.key.getTextDescription() << " " << c.standalone << c.connected << c.locked;
}

TEST (EditorStatus, VersionTextFromThePackedVersion)
{
    // One byte each for the three parts, printed in decimal: 0x0a0010 splits into 0a, 00 and 10,
    // which gives 10, 0 and 16.
    EXPECT_EQ (EditorStatus::versionText (0x080307), "v8.3.7");
    EXPECT_EQ (EditorStatus::versionText (0x0a0010), "v10.0.16");
}

TEST (BuiltInEditorImages, HaveTheirSizesAreDrawnAndAreSharedCopies)
{
    const struct { juce::Image (*make)(); int w, h; } cases[] = {
        { BuiltInImages::editorBackground, 1330, 900 },
        { BuiltInImages::logo, 196, 48 },
        { BuiltInImages::closeCross, 27, 27 },
        { BuiltInImages::cancelCross, 20, 20 },
    };

    for (const auto& c : cases)
    {
        const auto image = c.make();
        // Leaves the test before the size and pixel checks when there is no picture to read.
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (c.w, c.h));
        int drawn = 0;

        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                drawn += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;

        // Integer division: the 27 by 27 cross has 729 pixels, so it needs more than 72 that are
        // not fully transparent.
        EXPECT_GT (drawn, c.w * c.h / 10) << c.w;                                // not an empty picture
        EXPECT_EQ (c.make().getPixelData(), image.getPixelData()) << c.w;        // one cached copy
    }
}
