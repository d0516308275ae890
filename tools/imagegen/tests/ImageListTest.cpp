/*
 * Checks the list parser and the frame drawing in memory, with no files on disk. The first test
 * feeds one text with good and bad lines to parseImageList; the second draws two-frame strips and
 * compares their pixels.
 */
#include "ImageList.h"

#include <gtest/gtest.h>

TEST (ImageList, readsLinesAndReportsBadOnesByNumber)
{
    const juce::String text = "# comment\n"
                              "Images/Equipment/A/a_bg.png 100 50 1 background\n"
                              "\n"
                              "Images/Equipment/A/knob_90f.png 40 40 90 knob   # trailing note\n"
                              "Images/Equipment/A/bad.png 40 forty 2 lamp\n"
                              "Images/../etc/x.png 4 4 1 lamp\n"
                              "Images/Equipment/A/x.png 4 4 0 lamp\n"
                              "Images/Equipment/A/y.png 4 4 2 sparkle\n";
    juce::StringArray errors;
    const auto entries = parseImageList (text, "list.txt", errors);

    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[1].path, "Images/Equipment/A/knob_90f.png");
    EXPECT_EQ (entries[1].frames, 90);
    EXPECT_EQ (entries[1].kind, ImageEntry::Kind::knob);
    EXPECT_EQ (entries[1].totalHeight(), 3600);

    ASSERT_EQ (errors.size(), 4);
    EXPECT_TRUE (errors[0].startsWith ("list.txt:5: "));
    EXPECT_TRUE (errors[3].startsWith ("list.txt:8: "));
}

// The background kinds are left out because they paint every frame alike. Two frames give the
// proportions 0 and 1.
TEST (ImageList, everyKindDrawsFramesThatDiffer)
{
    for (const auto* kind : { "knob", "switch", "twostate", "lamp", "needle", "bar" })
    {
        SCOPED_TRACE (kind);
        ImageEntry entry;
        ASSERT_TRUE (kindFromName (kind, entry.kind));
        entry.path = "Images/Equipment/T/t.png";
        entry.width = 40;
        entry.frameHeight = 30;
        entry.frames = 2;
        const auto image = drawImage (entry);
        ASSERT_EQ (image.getHeight(), 60);

        bool differs = false;

        for (int y = 0; y < 30 && ! differs; ++y)
            for (int x = 0; x < 40 && ! differs; ++x)
                differs = image.getPixelAt (x, y) != image.getPixelAt (x, y + 30);

        EXPECT_TRUE (differs);
    }
}
