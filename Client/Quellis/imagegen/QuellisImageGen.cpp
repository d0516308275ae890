// Draws Quellis's four embedded images and writes them, with a C++ file that embeds their
// bytes, into the folder given on the command line. Run at build time; the art is our own.
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
juce::Image drawBackground()
{
    juce::Image image (juce::Image::RGB, 670, 500, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff19191b));

    // A fine, fixed-seed grain with faint horizontal brushing: a dark texture that does not
    // change from build to build.
    juce::Random random (0x5155454c);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < image.getHeight(); ++y)
    {
        const auto rowShade = random.nextInt (7) - 3;

        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto grain = random.nextInt (9) - 4 + rowShade;
            const auto base = pixels.getPixelColour (x, y);
            const auto level = juce::jlimit (0, 255, (int) base.getRed() + grain);
            pixels.setPixelColour (x, y, juce::Colour::fromRGB ((juce::uint8) level, (juce::uint8) level, (juce::uint8) juce::jmin (255, level + 2)));
        }
    }

    juce::ColourGradient glow (juce::Colour (0x30e56728), 200.0f, 0.0f, juce::Colour (0x00e56728), 200.0f, 240.0f, true);
    g.setGradientFill (glow);
    g.fillRect (image.getBounds());

    juce::ColourGradient vignette (juce::Colour (0x00000000), 200.0f, 120.0f, juce::Colour (0x90000000), 0.0f, 0.0f, true);
    g.setGradientFill (vignette);
    g.fillRect (image.getBounds());

    g.setColour (juce::Colour (0x40e56728));
    g.drawHorizontalLine (70, 40.0f, 360.0f);
    return image;
}

juce::Image drawLogo()
{
    juce::Image image (juce::Image::ARGB, 200, 26, true);
    juce::Graphics g (image);
    const auto orange = juce::Colour (0xffe56728);

    // A small wave mark, then the name in spaced capitals.
    juce::Path wave;
    wave.startNewSubPath (2.0f, 13.0f);

    for (int i = 1; i <= 22; ++i)
        wave.lineTo (2.0f + (float) i, 13.0f + 8.0f * std::sin ((float) i * 0.57f) * (1.0f - (float) i / 30.0f));

    g.setColour (orange);
    g.strokePath (wave, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setFont (juce::Font (22.0f, juce::Font::bold));
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (g.getCurrentFont().withExtraKerningFactor (0.12f), "QUELLIS", 32.0f, 0.0f, 166.0f, 26.0f, juce::Justification::centredLeft, 1);
    glyphs.draw (g);
    return image;
}

juce::Image drawButton (bool pressed)
{
    juce::Image image (juce::Image::ARGB, 122, 30, true);
    juce::Graphics g (image);
    const auto area = image.getBounds().toFloat().reduced (0.5f);

    const auto top = pressed ? juce::Colour (0xff2a2a2c) : juce::Colour (0xff5a5a5e);
    const auto bottom = pressed ? juce::Colour (0xff3c3c40) : juce::Colour (0xff2e2e31);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, 30.0f, false));
    g.fillRoundedRectangle (area, 5.0f);

    g.setColour (pressed ? juce::Colour (0xffe56728) : juce::Colour (0xff18181a));
    g.drawRoundedRectangle (area, 5.0f, 1.0f);

    g.setColour (juce::Colours::white.withAlpha (pressed ? 0.05f : 0.18f));
    g.drawHorizontalLine (pressed ? 28 : 1, 5.0f, 117.0f);
    return image;
}

juce::MemoryBlock encode (const juce::Image& image, juce::ImageFileFormat& format)
{
    juce::MemoryOutputStream out;
    format.writeImageToStream (image, out);
    return out.getMemoryBlock();
}

juce::String asCppArray (const juce::String& name, const juce::MemoryBlock& data)
{
    juce::String text;
    text << "    static const unsigned char " << name << "_data[] = {";

    for (size_t i = 0; i < data.getSize(); ++i)
    {
        if (i % 20 == 0)
            text << "\n        ";

        text << (int) static_cast<const juce::uint8*> (data.getData())[i] << ",";
    }

    text << "\n    };\n"
         << "    const char* const " << name << " = reinterpret_cast<const char*> (" << name << "_data);\n"
         << "    const int " << name << "Size = " << (int) data.getSize() << ";\n\n";
    return text;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: quellis_imagegen <output folder>\n");
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.9f);

    struct Resource
    {
        const char* name;
        const char* fileName;
        juce::MemoryBlock bytes;
    };

    Resource resources[] = {
        { "bg_jpg", "bg.jpg", encode (drawBackground(), jpeg) },
        { "logo_png", "logo.png", encode (drawLogo(), png) },
        { "button_in_png", "button_in.png", encode (drawButton (true), png) },
        { "button_out_png", "button_out.png", encode (drawButton (false), png) },
    };

    juce::String cpp;
    cpp << "// Generated by quellis_imagegen at build time. Do not edit.\n"
        << "#include \"QuellisBinaryData.h\"\n\n"
        << "namespace QuellisBinaryData\n{\n";

    for (auto& r : resources)
    {
        if (!folder.getChildFile (r.fileName).replaceWithData (r.bytes.getData(), r.bytes.getSize()))
            return 1;

        cpp << asCppArray (r.name, r.bytes);
    }

    cpp << "}\n";

    const auto cppFile = folder.getChildFile ("QuellisBinaryData.cpp");

    // Rewritten only when the bytes change, so an unchanged image does not rebuild the plug-in.
    if (cppFile.loadFileAsString() != cpp && !cppFile.replaceWithText (cpp))
        return 1;

    return 0;
}
