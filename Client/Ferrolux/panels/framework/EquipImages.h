#pragma once

#include <juce_graphics/juce_graphics.h>

/*  Where run-time images live and how they are loaded.

    Every image the panels and tabs show lies below the "Images" folder of the all-users
    support folder (Paths::commonSupportDir, "Application Support/Halvorin/Ferrolux/" in the
    all-users application-data folder). Tests and development builds point
    FERROLUX_COMMON_DATA_DIR (or FERROLUX_IMAGES_DIR) at a folder of their own, since on
    Linux the all-users folder belongs to root.
*/
namespace EquipImages
{
    /** Relative folders under the all-users application-data folder. */
    extern const juce::String appSupportPath;            // "Application Support/Halvorin/Ferrolux/"
    extern const juce::String equipmentImagePath;        // appSupportPath + "Images/Equipment/"
    extern const juce::String thumbImagePath;            // appSupportPath + "Images/Thumbs/"
    extern const juce::String serverBackgroundImagePath; // appSupportPath + "Images/Servers/Backgrounds/"

    /** The folder that holds "Images/". Any thread. */
    juce::File getSupportFolder();

    /** Resolves a path relative to the support folder ("Images/Equipment/UA_1176/ua1176_bg.png").
        Each segment must be a plain name: a path that is empty, absolute, or holds "..", "."
        or a segment with a colon, backslash or control character resolves to juce::File()
        so that no image path can leave the image folders. Any thread. */
    juce::File resolve (const juce::String& pathBelowSupportFolder);

    /** An image file below "Images/Equipment/" (such as "UA_1176/ua1176_knob_lg_90f.png"),
        loaded once through the image cache. A missing, unsafe or undecodable file gives a
        null image. Message thread. */
    juce::Image loadEquipmentImage (const juce::String& fileBelowEquipmentFolder);

    /** A model's thumbnail, "Images/Thumbs/<model>.jpg". Null when missing. Message thread. */
    juce::Image loadThumbnail (const juce::String& modelId);

    /** A rack background of a server, "Images/Servers/Backgrounds/<file>". Message thread. */
    juce::Image loadServerBackground (const juce::String& fileName);

    /** Cuts the top (off) and bottom (on) halves of a two-state image; integer halving. */
    juce::Image topHalf (const juce::Image& image);
    juce::Image bottomHalf (const juce::Image& image);
}
