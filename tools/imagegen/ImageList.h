#pragma once

#include <juce_graphics/juce_graphics.h>

/** One image of the stand-in set: where it goes and how it is cut. */
struct ImageEntry
{
    enum class Kind
    {
        background, // a panel front, one frame
        knob,       // a pointer that turns from frame to frame
        switchPositions, // a lever pointing at one numbered position per frame
        twoState,   // a switch face: off above on
        lamp,       // a lamp: dark above lit
        needle,     // a meter needle sweeping left to right
        bar,        // a bar meter filling from the bottom
        thumb,      // a rack thumbnail (.jpg)
        serverBackground
    };

    juce::String path;  // below the support folder, e.g. "Images/Equipment/UA_1176/ua1176_bg.png"
    int width = 0;
    int frameHeight = 0;
    int frames = 1;
    Kind kind = Kind::background;

    int totalHeight() const noexcept { return frameHeight * frames; }
};

/** Reads a list: one image per line, "path width frameHeight frames kind", blanks between,
    '#' starts a comment. Lines that do not parse are reported in errors with their number. */
std::vector<ImageEntry> parseImageList (const juce::String& text, const juce::String& sourceName, juce::StringArray& errors);

/** Reads every "*.txt" list of a folder (in name order); errors as parseImageList. */
std::vector<ImageEntry> readImageLists (const juce::File& folder, juce::StringArray& errors);

/** The entry for a path below the support folder ("Images/Equipment/UA_1176/x.png"), or null. */
const ImageEntry* findImageEntry (const std::vector<ImageEntry>& entries, const juce::String& path);

/** Draws the whole filmstrip of an image: frames stacked top to bottom, each different. */
juce::Image drawImage (const ImageEntry& entry);

/** Returns the kind for a name in a list ("knob", "switch", ...), or false. */
bool kindFromName (const juce::String& name, ImageEntry::Kind& kind);
