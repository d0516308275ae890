/*
 * Turns text lists into ImageEntry records and paints each record as a vertical filmstrip.
 * parseImageList checks every field before it accepts a line, and readImageLists runs it over a
 * folder; both append problems to the caller's array and still return the good entries. drawImage
 * then walks the frames of one entry, clips to each and hands it to the helper for its kind. Most
 * helpers take a proportion from 0 to 1 instead of a frame number, so they don't depend on the
 * length of the strip.
 */
#include "ImageList.h"

#include <cmath>

// The match is exact and case-sensitive. On a miss kind keeps its old value, so callers must look
// at the result before using it.
bool kindFromName (const juce::String& name, ImageEntry::Kind& kind)
{
    static const std::pair<const char*, ImageEntry::Kind> names[] = {
        { "background", ImageEntry::Kind::background },
        { "knob", ImageEntry::Kind::knob },
        { "switch", ImageEntry::Kind::switchPositions },
        { "twostate", ImageEntry::Kind::twoState },
        { "lamp", ImageEntry::Kind::lamp },
        { "needle", ImageEntry::Kind::needle },
        { "bar", ImageEntry::Kind::bar },
        { "thumb", ImageEntry::Kind::thumb },
        { "serverbg", ImageEntry::Kind::serverBackground },
    };

    for (const auto& [text, k] : names)
    {
        if (name == text)
        {
            kind = k;
            return true;
        }
    }

    return false;
}

// Errors are appended, never cleared, so one array can collect the problems of several lists. The
// result holds just the accepted lines; a caller that needs a complete list must check errors as
// well.
std::vector<ImageEntry> parseImageList (const juce::String& text, const juce::String& sourceName, juce::StringArray& errors)
{
    std::vector<ImageEntry> entries;
    const auto lines = juce::StringArray::fromLines (text);

    for (int i = 0; i < lines.size(); ++i)
    {
        // The comment is cut off before trimming, so a line holding nothing but a comment ends up
        // empty and is skipped. It also means that a path cannot contain '#'.
        const auto line = lines[i].upToFirstOccurrenceOf ("#", false, false).trim();

        if (line.isEmpty())
            continue;

        // Skipped lines count too, so the number matches what a text editor shows.
        const auto where = sourceName + ":" + juce::String (i + 1) + ": ";
        auto fields = juce::StringArray::fromTokens (line, " \t", {});
        // Each extra blank between two fields yields an empty token. Without this, columns aligned
        // with several spaces would fail the count of five.
        fields.removeEmptyStrings();

        ImageEntry entry;

        // Digits only means that signs and decimals are refused: "-4" and "1.5" both fail here.
        // The count is tested first, and kindFromName comes last because it also fills entry.kind.
        if (fields.size() != 5 || ! fields[1].containsOnly ("0123456789") || ! fields[2].containsOnly ("0123456789")
            || ! fields[3].containsOnly ("0123456789") || ! kindFromName (fields[4], entry.kind))
        {
            errors.add (where + "expected \"path width frameHeight frames kind\"");
            continue;
        }

        entry.path = fields[0];
        entry.width = fields[1].getIntValue();
        entry.frameHeight = fields[2].getIntValue();
        entry.frames = fields[3].getIntValue();

        const auto lower = entry.path.toLowerCase();

        // These checks keep every target inside the output folder, since the path is later
        // appended to it. ".." is refused anywhere, even within a file name. The extension may be
        // in either case, but "Images/" must match exactly.
        if (! entry.path.startsWith ("Images/") || entry.path.contains ("..") || entry.path.containsChar ('\\')
            || ! (lower.endsWith (".png") || lower.endsWith (".jpg")))
            errors.add (where + "path must lie below Images/ and end in .png or .jpg");
        else if (entry.width < 1 || entry.frameHeight < 1 || entry.frames < 1 || entry.width > 8192 || entry.totalHeight() > 65536)
            errors.add (where + "sizes out of range");
        else
            entries.push_back (entry);
    }

    return entries;
}

// Subfolders are not searched. Entries keep file order, then line order, and a path listed twice
// stays in twice.
std::vector<ImageEntry> readImageLists (const juce::File& folder, juce::StringArray& errors)
{
    std::vector<ImageEntry> entries;
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.txt");
    // The order in which a folder is scanned is not fixed, so sorting keeps entries and error
    // messages the same from run to run.
    files.sort();

    for (const auto& file : files)
    {
        const auto parsed = parseImageList (file.loadFileAsString(), file.getFileName(), errors);
        entries.insert (entries.end(), parsed.begin(), parsed.end());
    }

    return entries;
}

// The first match wins when a path is listed twice. The pointer refers into the caller's vector,
// so it is valid only until that vector is changed or destroyed.
const ImageEntry* findImageEntry (const std::vector<ImageEntry>& entries, const juce::String& path)
{
    for (const auto& e : entries)
        if (e.path == path)
            return &e;

    return nullptr;
}

namespace
{
    // Angles are in radians, clockwise from twelve o'clock, as getPointOnCircumference expects.
    // Proportion 0 points to the lower left, 0.5 straight up and 1 to the lower right.
    constexpr float startAngle = -2.35619449f; // -135 degrees from twelve o'clock
    constexpr float sweep = 4.71238898f;       // 270 degrees

    // The first frame gives 0 and the last exactly 1: of 90 frames, frame 89 gives 89 / 89. A
    // single frame would divide by zero, so it gets 0.
    float proportionOf (int frame, int frames)
    {
        return frames > 1 ? (float) frame / (float) (frames - 1) : 0.0f;
    }

    // The mask keeps the low eight bits of the hash, so a negative hash also gives a hue between 0
    // and 1. Saturation and brightness are fixed.
    juce::Colour plateColour (const juce::String& path)
    {
        // A steady colour per model folder, so neighbouring panels look different.
        const auto hue = (float) (path.hashCode() & 0xff) / 255.0f;
        return juce::Colour::fromHSV (hue, 0.25f, 0.32f, 1.0f);
    }

    void drawBackground (juce::Graphics& g, const ImageEntry& entry, juce::Rectangle<float> area)
    {
        g.setGradientFill (juce::ColourGradient (plateColour (entry.path).brighter (0.2f), area.getTopLeft(),
                                                 plateColour (entry.path).darker (0.3f), area.getBottomLeft(), false));
        g.fillRect (area);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawRect (area, 2.0f);

        for (auto corner : { area.getTopLeft(), area.getTopRight(), area.getBottomLeft(), area.getBottomRight() })
        {
            // Each screw sits 12 pixels inward from both edges of its corner. On a 100 by 50 panel
            // the bottom right one is centred at (88, 38).
            const auto c = corner + juce::Point<float> (corner.x > area.getCentreX() ? -12.0f : 12.0f,
                                                        corner.y > area.getCentreY() ? -12.0f : 12.0f);
            g.setColour (juce::Colour (0xffb0b0b0));
            g.fillEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (c));
            g.setColour (juce::Colour (0xff404040));
            g.drawLine (c.x - 3.0f, c.y, c.x + 3.0f, c.y, 1.5f);
        }

        // The leading slash makes the list path look absolute, so File can split it without
        // touching the disk. "Images/Equipment/A/a_bg.png" gives the name "A".
        const auto name = juce::File::createFileWithoutCheckingPath ("/" + entry.path).getParentDirectory().getFileName();
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        // Text is 12% of the panel height within limits: a height of 50 gives 6, raised to 10, and
        // 300 gives 36, cut to 28.
        g.setFont (juce::jlimit (10.0f, 28.0f, area.getHeight() * 0.12f));
        g.drawText (name, area.reduced (24.0f, 8.0f), juce::Justification::bottomLeft, true);
    }

    // The knob fills the largest centred square of the area, so it stays round in frames that are
    // not square. Only the pointer depends on proportion.
    void drawKnob (juce::Graphics& g, juce::Rectangle<float> area, float proportion)
    {
        const auto size = juce::jmin (area.getWidth(), area.getHeight());
        const auto body = area.withSizeKeepingCentre (size, size).reduced (juce::jmax (1.0f, size * 0.06f));
        const auto centre = body.getCentre();
        const auto radius = body.getWidth() * 0.5f;

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff5a5a5a), body.getTopLeft(), juce::Colour (0xff141414), body.getBottomRight(), false));
        g.fillEllipse (body);
        g.setColour (juce::Colour (0xff0a0a0a));
        g.drawEllipse (body, 1.0f);

        const auto angle = startAngle + proportion * sweep;
        const auto tip = centre.getPointOnCircumference (radius * 0.9f, angle);
        const auto base = centre.getPointOnCircumference (radius * 0.25f, angle);
        g.setColour (juce::Colours::white);
        g.drawLine ({ base, tip }, juce::jmax (1.5f, radius * 0.12f));
    }

    void drawSwitchPosition (juce::Graphics& g, juce::Rectangle<float> area, int position, int positions)
    {
        drawKnob (g, area.reduced (area.getWidth() * 0.12f, area.getHeight() * 0.12f), proportionOf (position, positions));
        // Lit dots along the top show the position as a count, so frames never look alike.
        const auto dot = juce::jmax (2.0f, area.getWidth() / (float) (positions * 2 + 1));

        // The width is split into 2 * positions + 1 slots and the dots take the odd ones, leaving
        // a gap on either side. Three positions across 70 pixels give dots 10 wide at 10, 30 and
        // 50.
        for (int i = 0; i < positions; ++i)
        {
            g.setColour (i == position ? juce::Colour (0xffffd040) : juce::Colour (0x60ffffff));
            g.fillRect (area.getX() + dot * (float) (2 * i + 1), area.getY(), dot, juce::jmax (2.0f, dot * 0.5f));
        }
    }

    void drawTwoState (juce::Graphics& g, juce::Rectangle<float> area, bool on)
    {
        const auto face = area.reduced (1.0f);
        g.setColour (on ? juce::Colour (0xff3a3a3a) : juce::Colour (0xff5c5c5c));
        g.fillRoundedRectangle (face, 3.0f);
        g.setColour (on ? juce::Colour (0xff46e05a) : juce::Colour (0xff202020));
        g.fillRoundedRectangle (face.withSizeKeepingCentre (face.getWidth() * 0.5f, face.getHeight() * 0.4f), 2.0f);
        g.setColour (juce::Colours::black);
        g.drawRoundedRectangle (face, 3.0f, 1.0f);
    }

    void drawLamp (juce::Graphics& g, juce::Rectangle<float> area, bool lit)
    {
        const auto size = juce::jmin (area.getWidth(), area.getHeight());
        const auto lamp = area.withSizeKeepingCentre (size, size).reduced (juce::jmax (0.5f, size * 0.08f));
        g.setColour (lit ? juce::Colour (0xffff3030) : juce::Colour (0xff3a1010));
        g.fillEllipse (lamp);

        if (lit)
        {
            g.setColour (juce::Colour (0xffffd0d0));
            // Taking 30% off each side leaves a highlight 40% as wide as the lamp, moved a tenth
            // towards the upper left.
            g.fillEllipse (lamp.reduced (lamp.getWidth() * 0.3f).translated (-lamp.getWidth() * 0.1f, -lamp.getHeight() * 0.1f));
        }

        g.setColour (juce::Colours::black);
        g.drawEllipse (lamp, 1.0f);
    }

    void drawNeedle (juce::Graphics& g, juce::Rectangle<float> area, float proportion)
    {
        g.setColour (juce::Colour (0xfff2e6c0));
        g.fillRect (area);
        const auto pivot = juce::Point<float> (area.getCentreX(), area.getBottom() - 2.0f);
        // The smaller limit wins, so the needle stays inside the frame at any angle. A 40 by 30
        // frame allows 26 by height but 18 by width, so the length is 18.
        const auto length = juce::jmin (area.getHeight() - 4.0f, area.getWidth() * 0.5f - 2.0f);
        const auto angle = -0.9f + proportion * 1.8f;
        g.setColour (juce::Colour (0xff303030));

        // Eleven ticks 0.18 apart run from -0.9 to 0.9, the same end points as the needle, so the
        // first and last frames point exactly at the outer ticks.
        for (int i = 0; i <= 10; ++i)
        {
            const auto a = -0.9f + 0.18f * (float) i;
            g.drawLine ({ pivot.getPointOnCircumference (length * 0.85f, a), pivot.getPointOnCircumference (length, a) }, 1.0f);
        }

        g.setColour (juce::Colour (0xffc00000));
        g.drawLine ({ pivot, pivot.getPointOnCircumference (length, angle) }, 1.5f);
    }

    void drawBar (juce::Graphics& g, juce::Rectangle<float> area, float proportion)
    {
        g.setColour (juce::Colours::black);
        g.fillRect (area);
        // Trimming from the top makes the bar grow upwards: proportion 0.25 of a height of 40
        // removes 30 and leaves the bottom 10.
        const auto lit = area.withTrimmedTop (area.getHeight() * (1.0f - proportion));
        // The gradient spans the whole area, not the lit part, so a given height has the same
        // colour at every level.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffff4040), area.getTopLeft(), juce::Colour (0xff40ff40), area.getBottomLeft(), false));
        g.fillRect (lit);
    }
}

juce::Image drawImage (const ImageEntry& entry)
{
    // These kinds fill their whole frame, and JPEG has no alpha channel. The others start out
    // transparent, so the space around a knob or lamp stays clear.
    const auto opaque = entry.kind == ImageEntry::Kind::background || entry.kind == ImageEntry::Kind::thumb
                        || entry.kind == ImageEntry::Kind::serverBackground || entry.path.endsWithIgnoreCase (".jpg");
    juce::Image image (opaque ? juce::Image::RGB : juce::Image::ARGB, entry.width, entry.totalHeight(), true);
    juce::Graphics g (image);

    for (int frame = 0; frame < entry.frames; ++frame)
    {
        const auto area = juce::Rectangle<int> (0, frame * entry.frameHeight, entry.width, entry.frameHeight).toFloat();
        const auto p = proportionOf (frame, entry.frames);
        // Clip regions can only shrink. Restoring the state after each frame brings back the full
        // image; otherwise the second frame would be clipped to nothing.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (area.toNearestInt());

        switch (entry.kind)
        {
            case ImageEntry::Kind::background:
            case ImageEntry::Kind::thumb:
            case ImageEntry::Kind::serverBackground:
                drawBackground (g, entry, area);
                break;
            case ImageEntry::Kind::knob:
                drawKnob (g, area, p);
                break;
            case ImageEntry::Kind::switchPositions:
                drawSwitchPosition (g, area, frame, entry.frames);
                break;
            // Two-state kinds treat every frame after the first as on.
            case ImageEntry::Kind::twoState:
                drawTwoState (g, area, frame > 0);
                break;
            case ImageEntry::Kind::lamp:
                drawLamp (g, area, frame > 0);
                break;
            case ImageEntry::Kind::needle:
                drawNeedle (g, area, p);
                break;
            case ImageEntry::Kind::bar:
                drawBar (g, area, p);
                break;
        }
    }

    return image;
}
