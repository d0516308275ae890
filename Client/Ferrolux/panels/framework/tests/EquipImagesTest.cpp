/*
 * Checks how equipment images are found, cut into frames and kept in memory, using a generated set
 * of test images. A refused path gives an empty File and an image that can't be loaded gives a
 * null Image, which widgets treat as a frame size of 0. The preload test relies on the image cache
 * shared by the whole process, so it first drops whatever nobody holds.
 */
#include "panels/framework/EquipImagePreload.h"
#include "panels/framework/EquipImages.h"
#include "panels/framework/Indicator.h"
#include "panels/framework/SliderCustom.h"
#include "panels/framework/tests/TestFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST (EquipImages, pathsResolveBelowTheSupportFolderOnly)
{
    const auto root = EquipImages::getSupportFolder();
    EXPECT_EQ (root, imageSetFolder());
    EXPECT_EQ (EquipImages::resolve ("Images/Equipment/UA_1176/ua1176_bg.png"),
               root.getChildFile ("Images").getChildFile ("Equipment").getChildFile ("UA_1176").getChildFile ("ua1176_bg.png"));

    // Each entry breaks the path rules in its own way: empty, absolute, climbing out of the root,
    // climbing from a deeper folder, an empty segment, a dot segment, a colon and backslashes.
    for (const auto* unsafe : { "", "/etc/passwd", "Images/../../x.png", "Images/Thumbs/../../../x", "Images//x.png",
                                "Images/./x.png", "Images/C:x.png", "Images\\..\\x.png" })
    {
        SCOPED_TRACE (unsafe);
        EXPECT_EQ (EquipImages::resolve (unsafe), juce::File());
    }

    // Model ids and server names come from the server: one plain name each.
    EXPECT_TRUE (EquipImages::loadThumbnail ("TEST_UNIT").isValid());
    // Joined to the thumbnail folder, this name would lead back to the very file loaded above. A
    // null image therefore shows that the name was refused, not that the file was absent.
    EXPECT_TRUE (EquipImages::loadThumbnail ("../Thumbs/TEST_UNIT").isNull());
    EXPECT_TRUE (EquipImages::loadServerBackground ("../../Thumbs/TEST_UNIT.jpg").isNull());
}

TEST (EquipImages, missingImagesAreNullAndNeverCrashAWidget)
{
    EXPECT_TRUE (EquipImages::loadEquipmentImage ("NO_SUCH/missing.png").isNull());
    EXPECT_TRUE (EquipImages::topHalf ({}).isNull());

    Indicator indicator (0, "NO_SUCH/missing_90f.png", 90);
    EXPECT_EQ (indicator.getFrameWidth(), 0);
    EXPECT_EQ (indicator.getFrameHeight(), 0);
    indicator.setValue (0.7f);
    // Gives the widget an area although its frames have none, so that painting really runs without
    // a strip.
    indicator.setSize (20, 20);
    EXPECT_NO_THROW (renderComponent (indicator));
}

TEST (EquipImages, generatedFilmstripsStackDistinctFrames)
{
    // The frame count comes from the caller; the generator drew 90 frames of 48 x 48.
    const auto strip = EquipImages::loadEquipmentImage ("TEST_UNIT/test_knob_90f.png");
    ASSERT_TRUE (strip.isValid());
    EXPECT_EQ (strip.getWidth(), 48);
    EXPECT_EQ (strip.getHeight(), 48 * 90);

    // Frame i starts i * h pixels down the strip, so frame 10 of the 60-pixel bar starts at row
    // 600.
    auto frame = [&] (const juce::Image& image, int i, int h) { return image.getClippedImage ({ 0, i * h, image.getWidth(), h }); };

    for (int i = 0; i + 1 < 90; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_FALSE (samePixels (frame (strip, i, 48), frame (strip, i + 1, 48)));
    }

    const auto lamp = EquipImages::loadEquipmentImage ("TEST_UNIT/test_lamp.png");
    ASSERT_TRUE (lamp.isValid());
    // A lamp image stacks its two states, so the halves have to differ for a change to be visible.
    EXPECT_FALSE (samePixels (EquipImages::topHalf (lamp), EquipImages::bottomHalf (lamp)));

    const auto bar = EquipImages::loadEquipmentImage ("TEST_UNIT/test_bar_90f.png");
    ASSERT_EQ (bar.getHeight(), 60 * 90);
    EXPECT_FALSE (samePixels (frame (bar, 10, 60), frame (bar, 11, 60)));
}

TEST (EquipImages, preloadedImagesAreWhatLaterLoadsFindAndUnsafeModelsListNothing)
{
    juce::ImageCache::releaseUnusedImages();
    // Only the first name may add files. The second would resolve to the same folder if it were
    // accepted, and the exact count below would reveal the duplicates.
    const auto files = EquipImages::modelImageFiles ({ "TEST_UNIT", "../Equipment/TEST_UNIT", "..", "", "NO_SUCH" });
    const auto folder = EquipImages::resolve ("Images/Equipment/TEST_UNIT");
    ASSERT_EQ (files.size(), folder.findChildFiles (juce::File::findFiles, false, "*.png;*.jpg").size() + 1);   // and the thumbnail
    EXPECT_TRUE (files.contains (EquipImages::resolve ("Images/Thumbs/TEST_UNIT.jpg")));

    // The result has to stay alive during the checks, because the cache may let go of images that
    // nobody else refers to.
    const auto held = EquipImages::preloadImages (files);
    ASSERT_EQ (held.size(), (size_t) files.size());
    const auto isHeld = [&held] (const juce::Image& image)
    {
        // Compares the address of the pixel data, so an equal picture decoded a second time
        // doesn't count as held.
        return std::any_of (held.begin(), held.end(), [&] (const juce::Image& h) { return h.getPixelData() == image.getPixelData(); });
    };

    // Later loads are the preloaded images themselves (the same pixels in memory), not new decodes.
    EXPECT_TRUE (isHeld (EquipImages::loadEquipmentImage ("TEST_UNIT/test_knob_90f.png")));
    EXPECT_TRUE (isHeld (EquipImages::loadThumbnail ("TEST_UNIT")));

    const auto again = EquipImages::preloadImages (files);
    ASSERT_EQ (again.size(), held.size());
    EXPECT_TRUE (std::all_of (again.begin(), again.end(), isHeld));
}
