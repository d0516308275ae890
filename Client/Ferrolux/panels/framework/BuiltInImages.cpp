/*
 * Paints the program's fixed pictures in code, with gradients, lines and ellipses. Each public
 * function names a key, a pixel size and a painter and hands them to cached, which looks in JUCE's
 * image cache first and runs the painter only when nothing is found there. The painters hold no
 * state of their own and draw the same picture every time, so an image that has left the cache can
 * be made again unnoticed. The cache is the only thing the functions share, which is why their
 * keys must differ.
 */
#include "panels/framework/BuiltInImages.h"

namespace BuiltInImages
{
    namespace
    {
        // Keys in the image cache; far away from the hashes of file paths.
        enum : juce::int64
        {
            // Only the first key is written out; the rest count up by one, so keyLogo is
            // 0x46584c000d. Two images with the same key would both show whichever was painted
            // first.
            keyButtonIn = 0x46584c0001,
            keyButtonOut,
            keyHorizontalThumb,
            keyVerticalThumb,
            keyDialogBackground,
            keyTwoStateSwitch,
            keyRadioOff,
            keyRadioOn,
            keyEquipTabBackdrop,
            keyCloseCross,
            keyCancelCross,
            keyEditorBackground,
            keyLogo
        };

        // The key alone identifies an image: w and h count only when it is painted, so one key
        // must not be used with two sizes.
        template <typename Painter>
        juce::Image cached (juce::int64 key, int w, int h, Painter&& paintInto)
        {
            auto image = juce::ImageCache::getFromHashCode (key);

            // A null image means the key is not in the cache, either on first use or because JUCE
            // dropped an image that had gone unused for a while.
            if (image.isNull())
            {
                // The final true clears the pixels to transparent, so whatever a painter leaves
                // untouched, such as the area outside rounded corners, lets the background
                // through.
                image = juce::Image (juce::Image::ARGB, w, h, true);
                juce::Graphics g (image);
                paintInto (g, (float) w, (float) h);
                juce::ImageCache::addImageToCache (image, key);
            }

            // A juce::Image is a handle to shared pixels, so a caller that drew into the result
            // would change the picture for everyone using it.
            return image;
        }

        void paintButtonFace (juce::Graphics& g, float w, float h, bool pressed)
        {
            // The half-pixel inset centres the 1 pixel outline on whole pixels: at width 122 the
            // box runs from 0.5 to 121.5 and its outline fills columns 0 and 121 without blur.
            const auto area = juce::Rectangle<float> (0.5f, 0.5f, w - 1.0f, h - 1.0f);
            // Released, the face is lighter at the top and looks raised; pressed, the gradient
            // turns round, with the darker end on top, and looks sunken.
            const auto top = pressed ? juce::Colour (0xff1a1a1a) : juce::Colour (0xff4a4a4a);
            const auto bottom = pressed ? juce::Colour (0xff303030) : juce::Colour (0xff262626);
            g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, h, false));
            g.fillRoundedRectangle (area, 4.0f);
            g.setColour (pressed ? juce::Colour (0xff0c0c0c) : juce::Colour (0xff6a6a6a));
            g.drawRoundedRectangle (area, 4.0f, 1.0f);
        }

        void paintThumb (juce::Graphics& g, float w, float h)
        {
            const auto area = juce::Rectangle<float> (0.5f, 0.5f, w - 1.0f, h - 1.0f);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd0d0d0), 0.0f, 0.0f, juce::Colour (0xff707070), w, h, false));
            g.fillRoundedRectangle (area, 2.0f);
            g.setColour (juce::Colour (0xff202020));
            g.drawRoundedRectangle (area, 2.0f, 1.0f);
            g.setColour (juce::Colour (0xff202020));

            // The grip line crosses the thumb's shorter side: 35 x 14 gets a vertical line at x =
            // 17 from y = 2 to 12, 22 x 47 a horizontal one at y = 23.
            if (w > h)
                g.drawVerticalLine ((int) (w / 2), 2.0f, h - 2.0f);
            else
                g.drawHorizontalLine ((int) (h / 2), 2.0f, w - 2.0f);
        }

        // The coordinates are fixed for a 20 x 20 image and do not scale. The ring's stroke covers
        // 1 to 19, and the dot, 6 to 14, shares its centre at 10.
        void paintRing (juce::Graphics& g, bool withDot)
        {
            g.setColour (juce::Colours::white);
            g.drawEllipse (2.0f, 2.0f, 16.0f, 16.0f, 2.0f);

            if (withDot)
                g.fillEllipse (6.0f, 6.0f, 8.0f, 8.0f);
        }
    }

    juce::Image buttonIn()
    {
        // cached passes a painter only the context and the size, so the lambda supplies the
        // pressed flag.
        return cached (keyButtonIn, 122, 30, [] (auto& g, float w, float h) { paintButtonFace (g, w, h, true); });
    }

    juce::Image buttonOut()
    {
        return cached (keyButtonOut, 122, 30, [] (auto& g, float w, float h) { paintButtonFace (g, w, h, false); });
    }

    juce::Image horizontalThumb()
    {
        return cached (keyHorizontalThumb, 35, 14, paintThumb);
    }

    juce::Image verticalThumb()
    {
        return cached (keyVerticalThumb, 22, 47, paintThumb);
    }

    juce::Image dialogBackground()
    {
        return cached (keyDialogBackground, 670, 500, [] (juce::Graphics& g, float w, float h)
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2e2e30), 0.0f, 0.0f, juce::Colour (0xff161618), w, h, false));
            g.fillAll();
            g.setColour (juce::Colour (0x0cffffff));

            // Each line climbs at 45 degrees and ends h further right, so the first must start at
            // -h (-500 here), where it just meets the top left corner. Starting at 0 would leave
            // the upper left triangle without stripes.
            for (float x = -h; x < w; x += 14.0f)
                g.drawLine (x, h, x + h, 0.0f, 1.0f);
        });
    }

    juce::Image twoStateSwitch()
    {
        return cached (keyTwoStateSwitch, 62, 50, [] (juce::Graphics& g, float w, float h)
        {
            const auto half = h / 2.0f;

            for (int state = 0; state < 2; ++state)
            {
                // Each state has its own half of the image, inset by 1 pixel: with half = 25 the
                // grey state's box spans y = 1 to 24 and the green one's y = 26 to 49.
                const auto area = juce::Rectangle<float> (1.0f, (float) state * half + 1.0f, w - 2.0f, half - 2.0f);
                g.setColour (juce::Colour (0xff303030));
                g.fillRoundedRectangle (area, 4.0f);
                g.setColour (state == 0 ? juce::Colour (0xff505050) : juce::Colour (0xff3fd04a));
                g.fillEllipse (area.withSizeKeepingCentre (half - 8.0f, half - 8.0f));
            }
        });
    }

    juce::Image radioOff()
    {
        return cached (keyRadioOff, 20, 20, [] (auto& g, float, float) { paintRing (g, false); });
    }

    juce::Image radioOn()
    {
        return cached (keyRadioOn, 20, 20, [] (auto& g, float, float) { paintRing (g, true); });
    }

    juce::Image equipTabBackdrop()
    {
        return cached (keyEquipTabBackdrop, 1288, 664, [] (juce::Graphics& g, float w, float h)
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff26272a), 0.0f, 0.0f, juce::Colour (0xff131315), 0.0f, h, false));
            g.fillAll();

            // The rack row's tray (y 62 to 185 on the tab, drawn 10 lower) and the strip area below it.
            const auto tray = juce::Rectangle<float> (8.0f, 52.0f, w - 16.0f, 133.0f);
            g.setColour (juce::Colour (0xff0d0d0f));
            g.fillRoundedRectangle (tray, 6.0f);
            g.setColour (juce::Colour (0xff3a3b3f));
            g.drawRoundedRectangle (tray, 6.0f, 1.0f);

            // Fine lines every 4 pixels, from y = 58 to 178, stay clear of the tray's outline and
            // rounded corners.
            for (float y = tray.getY() + 6.0f; y < tray.getBottom() - 4.0f; y += 4.0f)
            {
                g.setColour (juce::Colour (0x08ffffff));
                g.drawHorizontalLine ((int) y, tray.getX() + 4.0f, tray.getRight() - 4.0f);
            }

            g.setColour (juce::Colour (0xff1b1c1f));
            // The area ends at 218 + 435 = 653, where the lower border line is drawn; the two
            // numbers have to change together.
            g.fillRect (0.0f, 218.0f, w, 435.0f);
            g.setColour (juce::Colour (0xff34353a));
            g.drawHorizontalLine (218, 0.0f, w);
            g.drawHorizontalLine (653, 0.0f, w);
        });
    }

    juce::Image closeCross()
    {
        return cached (keyCloseCross, 27, 27, [] (auto& g, float w, float h)
        {
            const auto ring = juce::Rectangle<float> (1.5f, 1.5f, w - 3.0f, h - 3.0f);
            g.setColour (juce::Colour (0xff3a3a3a));
            g.fillEllipse (ring);
            g.setColour (juce::Colours::white);
            g.drawEllipse (ring, 1.5f);
            // The cross scales with the width: 27 * 0.32 = 8.64, so its arms run from 8.64 to
            // 18.36, well inside the ring.
            const auto inset = w * 0.32f;
            g.drawLine (inset, inset, w - inset, h - inset, 2.5f);
            g.drawLine (w - inset, inset, inset, h - inset, 2.5f);
        });
    }

    juce::Image cancelCross()
    {
        return cached (keyCancelCross, 20, 20, [] (auto& g, float w, float h)
        {
            g.setColour (juce::Colours::white);
            g.drawLine (3.0f, 3.0f, w - 3.0f, h - 3.0f, 3.0f);
            g.drawLine (w - 3.0f, 3.0f, 3.0f, h - 3.0f, 3.0f);
        });
    }

    juce::Image editorBackground()
    {
        return cached (keyEditorBackground, 1330, 900, [] (juce::Graphics& g, float w, float h)
        {
            // Brushed dark metal: a vertical gradient, faint horizontal grain and a soft glow
            // behind the tab area.
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff34363b), 0.0f, 0.0f, juce::Colour (0xff18191c), 0.0f, h, false));
            g.fillAll();

            // The fixed seed gives the same grain each time the image is painted.
            juce::Random grain (0x46584c);

            for (int y = 0; y < (int) h; y += 2)
            {
                // Every second row gets white at a random opacity from 0.01 to just under 0.025.
                g.setColour (juce::Colours::white.withAlpha (0.01f + 0.015f * grain.nextFloat()));
                g.drawHorizontalLine (y, 0.0f, w);
            }

            // The true makes this gradient radial: its centre is (665, 315) and its second point
            // (665, 990), a radius of 675. Both ends have the same colour and differ only in
            // alpha, so the glow fades without changing hue.
            g.setGradientFill (juce::ColourGradient (juce::Colour (0x18aff2af), w * 0.5f, h * 0.35f,
                                                     juce::Colour (0x00aff2af), w * 0.5f, h * 1.1f, true));
            g.fillAll();

            g.setColour (juce::Colour (0x30000000));
            g.drawRect (0.0f, 0.0f, w, h, 3.0f);
        });
    }

    juce::Image logo()
    {
        return cached (keyLogo, 196, 48, [] (juce::Graphics& g, float w, float h)
        {
            // A ring with a bar through it, then the name in spaced capitals.
            const auto mark = juce::Rectangle<float> (4.0f, 6.0f, h - 12.0f, h - 12.0f);
            g.setColour (juce::Colour (0xffaff2af));
            g.drawEllipse (mark, 3.0f);
            // The bar is 42 wide on a ring box of 36, so it sticks out 3 pixels on either side,
            // from x = 1 to 43.
            g.fillRect (mark.withSizeKeepingCentre (mark.getWidth() + 6.0f, 3.0f));

            g.setColour (juce::Colours::white);
            g.setFont (juce::Font (22.0f, juce::Font::bold).withExtraKerningFactor (0.08f));
            // The text box starts 8 pixels right of the ring's box, at x = 48, and ends at 194. A
            // font that runs wider is squeezed to no less than 0.7 of its width to stay on one
            // line.
            g.drawFittedText ("FERROLUX", juce::Rectangle<float> (mark.getRight() + 8.0f, 0.0f, w - mark.getRight() - 10.0f, h).toNearestInt(),
                              juce::Justification::centredLeft, 1, 0.7f);
        });
    }
}
